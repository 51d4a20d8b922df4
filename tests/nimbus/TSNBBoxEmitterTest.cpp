/*
 * Checks the box emitter by reading scripts through the shared fixture and by measuring the
 * particles of a run. One test compares parsed sizes with the ranges derived from them; the other
 * two run the "Dust" technique of the same script and bound every emitted position, once upright
 * and once turned. Each range is half its size, so width 4 gives an x range of 2.
 */
#include "nimbus/emitters/TSNBBoxEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NimbusScriptSupport.h"

namespace tessel::test {
namespace {

using TSNBBoxEmitterTest = NimbusScriptTest;

TEST_F(TSNBBoxEmitterTest, ReadsItsSizesUnderBothNames) {
    // The box_depth line carries two values, so it must not replace the 8 that box_em_depth set
    // just before it.
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique T\n {\n  emitter Box B\n  {\n   box_em_width 4\n   box_height 6\n"
                 "   box_em_depth 8\n   box_depth 1 2\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* box = dynamic_cast<TSNBBoxEmitter*>(firstEmitter(system));
    ASSERT_NE(box, nullptr);

    EXPECT_FLOAT_EQ(box->getBoxWidth(), 4);
    EXPECT_FLOAT_EQ(box->getXRange(), 2);
    EXPECT_FLOAT_EQ(box->getBoxHeight(), 6);
    EXPECT_FLOAT_EQ(box->getYRange(), 3);
    EXPECT_FLOAT_EQ(box->getBoxDepth(), 8);
    EXPECT_FLOAT_EQ(box->getZRange(), 4);
}

TEST_F(TSNBBoxEmitterTest, PlacesParticlesInsideTheBoxAroundTheEmitter) {
    NBParticleSystem3D* system = load("fx/scripts/box.nimbus");
    ASSERT_NE(system, nullptr);

    const std::vector<Emitted> emitted = run(system, "Dust", 10);

    // Enough samples are needed for the spread checks at the end to mean anything.
    ASSERT_GE(emitted.size(), 50u);
    float widest[3] = {0, 0, 0};
    for (const Emitted& particle : emitted) {
        const Vec3& p = particle.position;
        ASSERT_LE(std::fabs(p.x), 5.0f);
        ASSERT_LE(std::fabs(p.y), 50.0f);
        ASSERT_LE(std::fabs(p.z), 50.0f);
        EXPECT_EQ(particle.initialPosition, p);
        widest[0] = std::fmax(widest[0], std::fabs(p.x));
        widest[1] = std::fmax(widest[1], std::fabs(p.y));
        widest[2] = std::fmax(widest[2], std::fabs(p.z));
    }
    // The whole box is used, not a corner of it.
    EXPECT_GT(widest[0], 4.0f);
    EXPECT_GT(widest[1], 40.0f);
    EXPECT_GT(widest[2], 40.0f);
}

TEST_F(TSNBBoxEmitterTest, TurnsTheBoxWithTheTechnique) {
    NBParticleSystem3D* system = load("fx/scripts/box.nimbus");
    ASSERT_NE(system, nullptr);
    // A quarter turn about z puts the narrow x side along y.
    techniqueOf(system, "Dust")->setRotation3D(Vec3(0, 0, 90));

    const std::vector<Emitted> emitted = run(system, "Dust", 5);

    ASSERT_FALSE(emitted.empty());
    for (const Emitted& particle : emitted) {
        // The bound of 5 moves from x to y with the turn; the extra 1e-3 absorbs rounding in the
        // rotation.
        ASSERT_LE(std::fabs(particle.position.y), 5.0f + 1e-3f);
    }
}

} // namespace
} // namespace tessel::test
