/*
 * Runs circle emitters, mostly built from scripts, and checks where their particles start and
 * which way they fly. The script tests load a system, and two of them run a technique for a few
 * frames and inspect the particles it emitted. The plane test instead builds emitters directly,
 * because setting the normal is enough to fix the orientation. Stepped emission can be checked
 * against exact points, while random emission is checked by radius and spread.
 */
#include "nimbus/emitters/NBCircleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NimbusScriptSupport.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel::test {
namespace {

using NBCircleEmitterTest = NimbusScriptTest;

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The angle advances before a point is placed, so the first particle sits at a quarter turn: x = 2
// cos 90° = 0 and z = 2 sin 90° = 2. The next, at 180°, sits at (-2, 0, 0), and the fifth is back
// where the first was.
TEST_F(NBCircleEmitterTest, StepsAQuarterTurnPerParticleAndWrapsPastAFullTurn) {
    NBParticleSystem3D* system = load("fx/scripts/circle.nimbus");
    ASSERT_NE(system, nullptr);

    const std::vector<Emitted> emitted = run(system, "Ring", 6);

    // Fatal, because the loop below indexes the first five entries without checking.
    ASSERT_GE(emitted.size(), 5u);
    // Radius 2 in the x-z plane, starting a quarter turn after the start angle 0.
    const Vec3 expected[] = {{0, 0, 2}, {-2, 0, 0}, {0, 0, -2}, {2, 0, 0}, {0, 0, 2}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        expectNear(emitted[i].position, expected[i]);
        // With auto direction and no spread, particles fly outwards at the velocity 1.
        expectNear(emitted[i].direction, expected[i] * 0.5f);
    }
    auto* circle = dynamic_cast<NBCircleEmitter*>(firstEmitter(system));
    ASSERT_NE(circle, nullptr);
    // Five quarter turns add up to about 7.85, so an angle that only accumulated would already
    // exceed 2 pi here.
    EXPECT_LT(circle->getCircleAngle(), 6.2831855f);
}

TEST_F(NBCircleEmitterTest, TakesAngleAsTheSpreadAndCircleEmAngleAsTheStart) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  emitter Circle C\n  {\n   angle 30\n  }\n  emitter Circle D\n  {\n"
        "   circle_em_angle 1.5\n   radius 3\n   step 0.2\n   circle_em_random false\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    auto* spread = dynamic_cast<NBCircleEmitter*>(technique->getEmitter("C"));
    auto* start = dynamic_cast<NBCircleEmitter*>(technique->getEmitter("D"));
    ASSERT_NE(spread, nullptr);
    ASSERT_NE(start, nullptr);

    ASSERT_EQ(spread->getDynAngle()->getType(), NBDynamicAttribute::Type::Fixed);
    EXPECT_FLOAT_EQ(spread->getDynAngle()->getValue(0), 30);
    EXPECT_FLOAT_EQ(spread->getCircleAngle(), 0);
    EXPECT_FLOAT_EQ(start->getCircleAngle(), 1.5f);
    EXPECT_FLOAT_EQ(start->getRadius(), 3);
    EXPECT_FLOAT_EQ(start->getStep(), 0.2f);
    EXPECT_FALSE(start->isEmitRandom());
}

// The rows include the hard cases: a zero normal keeps the plane as it is, and a normal straight
// down has no unique rotation axis. A normal of length 3 must turn the plane just as a unit one
// does.
TEST_F(NBCircleEmitterTest, TurnsItsPlaneOntoTheNormal) {
    struct Row {
        const char* name;
        Vec3 normal;
        Vec3 turnedUp; // where (0, 1, 0) goes
    };
    const Row rows[] = {
        {"default", Vec3(0, 1, 0), Vec3(0, 1, 0)},
        {"zero", Vec3(0, 0, 0), Vec3(0, 1, 0)},
        {"down", Vec3(0, -1, 0), Vec3(0, -1, 0)},
        {"along x", Vec3(3, 0, 0), Vec3(1, 0, 0)},
        {"slanted", Vec3(0, 1, 1), Vec3(0, 0.70710677f, 0.70710677f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBCircleEmitter* circle = NBCircleEmitter::create();
        circle->setNormal(row.normal);
        const Quaternion& q = circle->getOrientation();
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        expectNear(NBVectorUtil::rotate(q, Vec3(0, 1, 0)), row.turnedUp);
    }
}

TEST_F(NBCircleEmitterTest, DrawsRandomAnglesAllRoundTheCircle) {
    NBParticleSystem3D* system = loadText("system S\n{\n technique T\n {\n  emitter Circle C\n  {\n"
                                          "   emission_rate 100\n   velocity 0\n   radius 1\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);

    const std::vector<Emitted> emitted = run(system, "T", 4);

    ASSERT_GE(emitted.size(), 30u);
    int quadrants[4] = {0, 0, 0, 0};
    for (const Emitted& particle : emitted) {
        EXPECT_NEAR(particle.position.length(), 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(particle.position.y, 0);
        // Negative x adds 1 and negative z adds 2, so (-0.7, 0, 0.7) counts in quadrant 1. With 30
        // even draws a given quadrant stays empty with a chance of 0.75^30, about 0.0002.
        ++quadrants[(particle.position.x >= 0 ? 0 : 1) + (particle.position.z >= 0 ? 0 : 2)];
    }
    for (int count : quadrants) {
        EXPECT_GT(count, 0);
    }
}

} // namespace
} // namespace tessel::test
