// The colliders: plane, box and sphere responses on hand-made particles, the inter-particle collider,
// their script properties, and a script over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NimbusScriptSupport.h"
#include "nimbus/affectors/NBBoxCollider.h"
#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"
#include "nimbus/affectors/NBPlaneCollider.h"
#include "nimbus/affectors/NBSphereCollider.h"

namespace tessel::test {
namespace {

using NBColliderTest = NimbusScriptTest;
using Collision = NBBaseCollider::CollisionType;

// Tests the one bit, so other event flags on the particle do not matter.
bool collided(const NBParticle3D& particle) {
    return (particle.eventFlags & NBParticle3D::kEventCollided) != 0;
}

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A newly created plane has no usable normal, and a particle moving down from y 2 must pass
// through process with its position, direction and flags unchanged.
TEST_F(NBColliderTest, APlaneWithoutANormalCollidesWithNothing) {
    NBPlaneCollider* plane = NBPlaneCollider::create();
    plane->preUpdateAffector(0.1f);
    NBParticle3D particle;
    particle.position = {1, 2, 3};
    particle.direction = {0, -1, 0};
    plane->process(&particle, 0.1f, true);
    EXPECT_EQ(particle.position, Vec3(1, 2, 3));
    EXPECT_EQ(particle.direction, Vec3(0, -1, 0));
    EXPECT_FALSE(collided(particle));
}

// No position is set, so the plane passes through the origin. From y 0.1 the step of 0.2 would end
// at -0.1, which counts as a hit although the particle is still in front. At y -1 the particle is
// already behind, so the step is first undone, giving -0.8. The mirror formula d - 2(d.n)n uses
// the normal as given: with (0, 2, 0), d.n is -4 and y becomes -2 + 16 = 14.
TEST_F(NBColliderTest, APlaneRespondsWhenTheNextStepReachesItOrAParticleIsBehindIt) {
    struct Row {
        const char* name;
        Vec3 normal;
        Collision type;
        Vec3 position;
        Vec3 expectedPosition;
        Vec3 expectedDirection;
    };
    // Direction (0, -2, 0), scale velocity 1, dt 0.1: a step of 0.2 down.
    const Row rows[] = {
        {"far above: nothing", {0, 1, 0}, Collision::Bounce, {0, 1, 0}, {0, 1, 0}, {0, -2, 0}},
        {"the next step reaches it: bounce in place",
         {0, 1, 0},
         Collision::Bounce,
         {0, 0.1f, 0},
         {0, 0.1f, 0},
         {0, 2, 0}},
        {"behind it: step back, then bounce",
         {0, 1, 0},
         Collision::Bounce,
         {0, -1, 0},
         {0, -0.8f, 0},
         {0, 2, 0}},
        {"an unnormalised normal is no mirror",
         {0, 2, 0},
         Collision::Bounce,
         {0, 0.05f, 0},
         {0, 0.05f, 0},
         {0, 14, 0}},
        {"flow moves along the normal by speed x dt",
         {0, 1, 0},
         Collision::Flow,
         {0, 0.1f, 0},
         {0, 0.3f, 0},
         {0, -2, 0}},
        {"none only flags", {0, 1, 0}, Collision::None, {0, 0.1f, 0}, {0, 0.1f, 0}, {0, -2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBPlaneCollider* plane = NBPlaneCollider::create();
        plane->setNormal(row.normal);
        plane->setCollisionType(row.type);
        plane->preUpdateAffector(0.1f);
        NBParticle3D particle;
        particle.position = row.position;
        particle.direction = {0, -2, 0};
        plane->process(&particle, 0.1f, true);
        expectNear(particle.position, row.expectedPosition);
        expectNear(particle.direction, row.expectedDirection);
        // The row at y 1 is the one that must stay unflagged; the others start at 0.1 or lower and
        // collide, including the one with the None response.
        EXPECT_EQ(collided(particle), row.position.y < 0.5f);
    }
}

// Properties apply in script order. The plane is built from the position known when the normal is
// read, so a later position changes what getPosition returns but does not move the plane. A script
// therefore has to give the position before the normal.
TEST_F(NBColliderTest, ThePlaneStaysWhereTheAffectorWasWhenTheNormalWasRead) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  affector PlaneCollider P\n  {\n   position 0 5 0\n   normal 0 1 0\n"
        "   position 0 -5 0\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* plane = dynamic_cast<NBPlaneCollider*>(techniqueOf(system, "T")->getAffector("P"));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getPosition(), Vec3(0, -5, 0));
    // The distance would be 10 if the plane had followed the affector to y -5.
    EXPECT_FLOAT_EQ(plane->getPlane().getDistance({0, 5, 0}), 0) << "the plane kept the first position";
}

// Faces lie at -1 and 1 on each axis, so (-0.9, -0.9, 0) is 0.1 from both x-min and y-min, and the
// order of the checks decides. A bounce on x turns (1, 1, 0) into (-1, 1, 0), which the bouncyness
// 0.5 scales to (-0.5, 0.5, 0). Flow drops the component across the face and multiplies the rest
// by minus the friction: (1, 2, 0) with 0.5 becomes (0, -1, 0).
TEST_F(NBColliderTest, ABoxRespondsAtTheNearestFaceInTieOrder) {
    struct Row {
        const char* name;
        Collision type;
        float friction;
        Vec3 position;
        Vec3 direction;
        Vec3 expectedDirection;
    };
    // A 2 x 2 x 2 box at the origin keeping particles out; steps of direction x 0.1.
    const Row rows[] = {
        {"x-min and y-min tie: x-min wins",
         Collision::Bounce,
         0,
         {-0.9f, -0.9f, 0},
         {1, 1, 0},
         {-0.5f, 0.5f, 0}},
        {"x-max and y-max tie: x-max wins",
         Collision::Bounce,
         0,
         {0.9f, 0.9f, 0},
         {1, 1, 0},
         {-0.5f, 0.5f, 0}},
        {"nearest to z-max", Collision::Bounce, 0, {0, 0, 0.95f}, {0, 0, 1}, {0, 0, -0.5f}},
        {"flow with friction 0 stops", Collision::Flow, 0, {-0.9f, 0, 0}, {1, 2, 0}, {0, 0, 0}},
        {"flow scales by the negated friction", Collision::Flow, 0.5f, {-0.9f, 0, 0}, {1, 2, 0}, {0, -1, 0}},
        {"none keeps the direction", Collision::None, 0, {-0.9f, 0, 0}, {1, 2, 0}, {1, 2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBBoxCollider* box = NBBoxCollider::create();
        box->setWidth(2);
        box->setHeight(2);
        box->setDepth(2);
        box->setBouncyness(0.5f);
        box->setFriction(row.friction);
        box->setCollisionType(row.type);
        box->preUpdateAffector(0.1f);
        NBParticle3D particle;
        particle.position = row.position;
        particle.direction = row.direction;
        box->process(&particle, 0.1f, true);
        expectNear(particle.direction, row.expectedDirection);
        // The last step is undone whatever the collision type, so the first row ends at (-1, -1,
        // 0) and even the None row moves back.
        expectNear(particle.position, row.position - row.direction * 0.1f);
        EXPECT_TRUE(collided(particle));
    }
}

// Inner collision turns the test round: being inside is fine and the step that leaves the box
// collides. With width 2 the x faces are at -1 and 1, so a step from 0 to 0.1 is ignored.
TEST_F(NBColliderTest, ABoxKeepsParticlesInsideWithInnerCollision) {
    NBBoxCollider* box = NBBoxCollider::create();
    box->setWidth(2);
    box->setInnerCollision(true);
    box->preUpdateAffector(0.1f);
    NBParticle3D inside;
    inside.direction = {1, 0, 0};
    box->process(&inside, 0.1f, true);
    EXPECT_FALSE(collided(inside));
    // From 0.95 the step of 0.1 would end at 1.05, past the face at 1. No type or bouncyness is
    // set, so the default response shows: a bounce at full speed.
    NBParticle3D leaving;
    leaving.position = {0.95f, 0, 0};
    leaving.direction = {1, 0, 0};
    box->process(&leaving, 0.1f, false);
    EXPECT_TRUE(collided(leaving));
    expectNear(leaving.direction, Vec3(-1, 0, 0));
}

// The mean is taken as (x + y + z) x 0.3333 and not as an exact third. A sphere of radius 10 at
// scale 1 therefore has a scaled radius of 9.999, and an expected value of 10 would fail the float
// comparison.
TEST_F(NBColliderTest, TheSphereRadiusFollowsTheMeanScale) {
    NBSphereCollider* sphere = NBSphereCollider::create();
    sphere->setRadius(10);
    EXPECT_FLOAT_EQ(sphere->getScaledRadius(), 10 * 3 * 0.3333f);
    sphere->notifyRescaled({2, 2, 2});
    // The scale 2 gives 6 x 0.3333 = 1.9998, so the radius becomes 19.998.
    EXPECT_FLOAT_EQ(sphere->getScaledRadius(), 10 * 1.9998f);
}

TEST_F(NBColliderTest, AnInnerSpherePutsLeavingParticlesBackOnItsSurfaceOrReflectsThem) {
    for (Collision type : {Collision::Flow, Collision::Bounce}) {
        SCOPED_TRACE(static_cast<int>(type));
        NBSphereCollider* sphere = NBSphereCollider::create();
        // Cancels the 0.9999 of the mean scale, which makes the scaled radius 1. The step from
        // 0.95 to 1.05 then leaves the sphere, and flow has to put the particle at exactly y 1.
        sphere->setRadius(1 / (3 * 0.3333f));
        sphere->setInnerCollision(true);
        sphere->setCollisionType(type);
        sphere->preUpdateAffector(0.1f);
        NBParticle3D particle;
        particle.position = {0, 0.95f, 0};
        particle.direction = {0, 1, 0};
        sphere->process(&particle, 0.1f, true);
        EXPECT_TRUE(collided(particle));
        if (type == Collision::Flow) {
            expectNear(particle.position, Vec3(0, 1, 0));
        } else {
            expectNear(particle.direction, Vec3(0, -1, 0));
        }
    }
}

// A default particle rests at the origin, which is also the centre of the sphere. No outward
// direction exists there to flow along, so the position stays, yet the contact is still flagged.
TEST_F(NBColliderTest, SphereFlowAtTheCentreLeavesTheParticleWhereItIs) {
    NBSphereCollider* sphere = NBSphereCollider::create();
    sphere->setCollisionType(Collision::Flow);
    sphere->preUpdateAffector(0.1f);
    NBParticle3D particle;
    sphere->process(&particle, 0.1f, true);
    EXPECT_EQ(particle.position, Vec3::ZERO) << "no division by the zero distance";
    EXPECT_TRUE(collided(particle));
}

// A collision scales both spin speeds by 1 - friction, here 0.75, so 4 becomes 3 and 8 becomes 6.
// The sign may come out either way, which is why the checks compare absolute values.
TEST_F(NBColliderTest, OnlyVisualParticlesChangeTheirSpinOnACollision) {
    NBPlaneCollider* plane = NBPlaneCollider::create();
    plane->setNormal({0, 1, 0});
    plane->setFriction(0.25f);
    plane->preUpdateAffector(0.1f);
    NBParticle3D visual;
    visual.position = {0, -1, 0};
    visual.rotationSpeed = 4;
    visual.zRotationSpeed = 8;
    plane->process(&visual, 0.1f, true);
    EXPECT_FLOAT_EQ(std::fabs(visual.rotationSpeed), 3) << "times -0.75 or 0.75";
    EXPECT_FLOAT_EQ(std::fabs(visual.zRotationSpeed), 6);
    // A particle that stands for a technique keeps its spin of 4, but the collision itself is
    // still handled and flagged.
    NBParticle3D technique;
    technique.particleType = NBParticle3D::ParticleType::Technique;
    technique.position = {0, -1, 0};
    technique.rotationSpeed = 4;
    plane->process(&technique, 0.1f, false);
    EXPECT_EQ(technique.rotationSpeed, 4);
    EXPECT_TRUE(collided(technique));
}

TEST_F(NBColliderTest, TheFixtureReadsEveryColliderAndItsDefaultsAndRuns) {
    NBParticleSystem3D* system = load("fx/scripts/colliders.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Drops");
    auto* floor = dynamic_cast<NBPlaneCollider*>(technique->getAffector("Floor"));
    auto* cage = dynamic_cast<NBBoxCollider*>(technique->getAffector("Cage"));
    auto* ball = dynamic_cast<NBSphereCollider*>(technique->getAffector("Ball"));
    auto* crowd = dynamic_cast<NBParticle3DInterParticleCollider*>(technique->getAffector("Crowd"));
    // A missing affector or one of another class gives a null pointer from dynamic_cast, and the
    // checks below dereference all four.
    ASSERT_TRUE(floor && cage && ball && crowd);
    EXPECT_EQ(floor->getNormal(), Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(floor->getBouncyness(), 0.5f);
    EXPECT_FLOAT_EQ(floor->getFriction(), 0.2f);
    EXPECT_FLOAT_EQ(cage->getHeight(), 20);
    EXPECT_TRUE(cage->isInnerCollision());
    EXPECT_EQ(cage->getCollisionType(), Collision::Flow);
    EXPECT_FLOAT_EQ(cage->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(ball->getRadius(), 8);
    EXPECT_EQ(ball->getIntersectionType(), NBBaseCollider::IntersectionType::Point);
    EXPECT_FLOAT_EQ(crowd->getAdjustment(), 2);
    EXPECT_EQ(crowd->getInterParticleCollisionResponse(),
              NBParticle3DInterParticleCollider::CollisionResponse::AngleBasedVelocity);

    run(system, "Drops", 30);
    // Without live particles the loop would check nothing and the test would pass empty.
    ASSERT_GT(technique->getParticlePool().getActiveDataCount(), 0u);
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        // An upward runaway to infinity would satisfy the lower bound below, so finiteness is
        // checked on its own.
        ASSERT_TRUE(std::isfinite(record->position.y));
        // The floor of the cage is taken at half its height of 20 below the origin, with 0.01
        // allowed for rounding.
        EXPECT_GE(record->position.y, -10.01f) << "the cage holds the drops";
    }
}

// A property value that is not recognised leaves the earlier setting alone and does not stop the
// rest of the block: the type stays flow, and the intersection on the following line is still
// read.
TEST_F(NBColliderTest, CollisionTypeNoneIsNotAScriptWordAndTheInterParticleColliderIsInert) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  affector SphereCollider S\n  {\n   collision_type flow\n"
        "   collision_type none\n   intersection box\n   radius 1\n  }\n  affector InterParticleCollider I\n"
        "  {\n   friction 3\n   collision_response bumping\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* sphere = dynamic_cast<NBSphereCollider*>(techniqueOf(system, "T")->getAffector("S"));
    auto* inter =
        dynamic_cast<NBParticle3DInterParticleCollider*>(techniqueOf(system, "T")->getAffector("I"));
    ASSERT_TRUE(sphere && inter);
    EXPECT_EQ(sphere->getCollisionType(), Collision::Flow);
    EXPECT_EQ(sphere->getIntersectionType(), NBBaseCollider::IntersectionType::Box);
    EXPECT_FLOAT_EQ(inter->getFriction(), 0) << "the inter-particle collider takes no collider property";
    // The word bumping is not a known response either, so the response reads as average velocity.
    EXPECT_EQ(inter->getInterParticleCollisionResponse(),
              NBParticle3DInterParticleCollider::CollisionResponse::AverageVelocity);

    NBParticle3D particle;
    particle.direction = {1, 2, 3};
    // Going through the same calls as the other colliders, this one changes no direction and sets
    // no collision flag.
    inter->preUpdateAffector(0.1f);
    inter->process(&particle, 0.1f, true);
    EXPECT_EQ(particle.direction, Vec3(1, 2, 3));
    EXPECT_FALSE(collided(particle));
}

} // namespace
} // namespace tessel::test
