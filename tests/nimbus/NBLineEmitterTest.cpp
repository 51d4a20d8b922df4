/*
 * Runs line emitters through whole frames and checks where their particles start. Each test loads
 * a script, lets run() step the named technique and collects one record per emitted particle,
 * holding both the final position and the initial position on the line. With usable increments the
 * emitter walks from its start to its end and then stops; otherwise it picks random points of the
 * segment. Random steps are checked against bounds rather than exact values.
 */
#include "nimbus/emitters/NBLineEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NimbusScriptSupport.h"

namespace tessel::test {
namespace {

using NBLineEmitterTest = NimbusScriptTest;

// The length of the scale (1, 1, 1), which multiplies both the increments and the deviation at
// normal size.
constexpr float kRootThree = 1.7320508f;

TEST_F(NBLineEmitterTest, WalksToItsEndInStepsScaledByTheScalesLengthThenFallsSilent) {
    NBParticleSystem3D* system = load("fx/scripts/line.nimbus");
    ASSERT_NE(system, nullptr);

    const std::vector<Emitted> emitted = run(system, "Walk", 30);

    // The walk of 10 in steps of at least the square root of 3 ends within seven particles after the
    // first, which sits at the start.
    ASSERT_GE(emitted.size(), 5u);
    // Seven steps of at least 1.732 cover 12.1, which is past 10, so at most eight particles can
    // come out, the one at the start included.
    ASSERT_LE(emitted.size(), 8u);
    EXPECT_EQ(emitted[0].position, Vec3(0, 0, 0));
    for (size_t i = 1; i < emitted.size(); ++i) {
        SCOPED_TRACE(i);
        // The line runs along x, so the x difference is the whole step. The small tolerance
        // absorbs float rounding in the running sum.
        const float stepLength = emitted[i].position.x - emitted[i - 1].position.x;
        EXPECT_GE(stepLength, kRootThree - 1e-4f);
        EXPECT_LE(stepLength, 2 * kRootThree + 1e-4f);
        EXPECT_FLOAT_EQ(emitted[i].position.y, 0);
        EXPECT_FLOAT_EQ(emitted[i].position.z, 0);
    }
    // The end is tested after a step is taken: the last particle may land past 10, but the one
    // before it must still be short of it.
    EXPECT_GE(emitted.back().position.x, 10.0f);
    EXPECT_LT(emitted[emitted.size() - 2].position.x, 10.0f);
    auto* line = dynamic_cast<NBLineEmitter*>(firstEmitter(system));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isOnLine());

    // A new start walks again.
    const std::vector<Emitted> again = run(system, "Walk", 3);
    // Without a reset on start the emitter would still be past its end and this second run would
    // be empty.
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].position, Vec3(0, 0, 0));
}

TEST_F(NBLineEmitterTest, EmitsAtRandomPointsOfTheSegmentWithoutAnIncrement) {
    // Equal minimum and maximum increments behave like none at all: both scripts must give random
    // points and not a walk.
    for (const char* increments : {"", "min_increment 2\n   max_increment 2\n"}) {
        SCOPED_TRACE(increments);
        NBParticleSystem3D* system =
            loadText(std::string("system S\n{\n technique T\n {\n  emitter Line L\n  {\n"
                                 "   emission_rate 50\n   velocity 0\n   end 0 4 0\n   ") +
                     increments + "  }\n }\n}\n");
        ASSERT_NE(system, nullptr);

        const std::vector<Emitted> emitted = run(system, "T", 10);

        ASSERT_GE(emitted.size(), 40u);
        float highest = 0;
        for (const Emitted& particle : emitted) {
            EXPECT_FLOAT_EQ(particle.position.x, 0);
            EXPECT_GE(particle.position.y, 0.0f);
            EXPECT_LE(particle.position.y, 4.0f);
            highest = std::fmax(highest, particle.position.y);
        }
        // Shows that the points spread over the segment and do not gather near the start. With 40
        // even draws, the chance that all stay at 3 or below is 0.75 to the 40th power, about 1 in
        // 100000.
        EXPECT_GT(highest, 3.0f);
    }
}

TEST_F(NBLineEmitterTest, DeviatesOffTheLineWhileTheInitialPositionsStayOnIt) {
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique T\n {\n  emitter Line L\n  {\n   emission_rate 20\n   velocity 0\n"
                 "   end 20 0 0\n   min_increment 0.5\n   max_increment 1\n   max_deviation 1\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);

    const std::vector<Emitted> emitted = run(system, "T", 10);

    ASSERT_GE(emitted.size(), 5u);
    EXPECT_EQ(emitted[0].position, Vec3(0, 0, 0));
    bool anyOff = false;
    for (size_t i = 1; i < emitted.size(); ++i) {
        SCOPED_TRACE(i);
        // The deviation goes into position only; initialPosition keeps the undeviated point, so
        // their difference is the deviation itself.
        const Vec3& start = emitted[i].initialPosition;
        EXPECT_FLOAT_EQ(start.y, 0);
        EXPECT_FLOAT_EQ(start.z, 0);
        const Vec3 off = emitted[i].position - start;
        // Across the line, no further than the scaled deviation.
        EXPECT_NEAR(off.x, 0.0f, 1e-4f);
        EXPECT_LE(off.length(), kRootThree + 1e-4f);
        anyOff = anyOff || off.length() > 0.01f;
    }
    // Without this, an emitter that ignored max_deviation would pass each bound above.
    EXPECT_TRUE(anyOff);
}

} // namespace
} // namespace tessel::test
