// The line affector, particle follower, path follower and randomiser: on hand-made particles, on a
// technique's live particles, and from scripts over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NimbusScriptSupport.h"
#include "nimbus/affectors/NBLineAffector.h"
#include "nimbus/affectors/NBParticleFollower.h"
#include "nimbus/affectors/NBPathFollower.h"
#include "nimbus/affectors/NBRandomiser.h"

namespace tessel::test {
namespace {

using NBPathJitterAffectorTest = NimbusScriptTest;

// A clock that kept subtracting its step until less than one was left would never finish with a
// step of 0. The script holds one affector with a step of zero and one with a negative step, and
// both must be due in every frame.
TEST_F(NBPathJitterAffectorTest, ALineTimeStepOfZeroOrLessJumpsEveryFrameWithoutStalling) {
    NBParticleSystem3D* system = load("fx/scripts/line_time_step_zero.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Jumpy");
    run(system, "Jumpy", 5);
    ASSERT_GT(technique->getAliveParticleCount(), 0u);
    for (const char* name : {"Zero", "Negative"}) {
        SCOPED_TRACE(name);
        auto* line = dynamic_cast<NBLineAffector*>(technique->getAffector(name));
        ASSERT_NE(line, nullptr);
        EXPECT_LE(line->getTimeStep(), 0.0f);
        for (int frame = 0; frame < 3; ++frame) {
            // Plays the frame by hand in the order the affector needs: the clock advances, the due
            // state is read, and the frame is closed. Reading it after the close would be too
            // late.
            line->preUpdateAffector(0.1f);
            EXPECT_TRUE(line->isUpdateDue()) << frame;
            line->postUpdateAffector(0.1f);
        }
    }
}

// Of the 200 particles, 199 can jump, so about 100 are expected with a standard deviation of about
// 7. The bounds 60 and 140 lie more than five deviations away, which keeps a random failure very
// rare.
TEST_F(NBPathJitterAffectorTest, ALineDriftOfOnePutsAboutHalfTheParticlesOnTheirTarget) {
    NBLineAffector* line = NBLineAffector::create();
    line->setDrift(1);
    std::vector<NBParticle3D> particles(200);
    for (NBParticle3D& particle : particles) {
        particle.position = {5, 5, 5};
        // With the end at zero the target is exactly this position, so jumped and unmoved
        // particles can be told apart by plain equality.
        particle.initialPosition = {1, 2, 3};
    }
    ASSERT_TRUE(line->isUpdateDue()) << "the first frame is due";
    for (size_t i = 0; i < particles.size(); ++i) {
        line->process(&particles[i], 0.1f, i == 0);
    }
    EXPECT_EQ(particles[0].position, Vec3(5, 5, 5)) << "the frame's first particle never jumps";
    int jumped = 0;
    for (const NBParticle3D& particle : particles) {
        if (particle.position == Vec3(1, 2, 3)) {
            ++jumped;
        } else {
            ASSERT_EQ(particle.position, Vec3(5, 5, 5)) << "the zero end leaves no offset";
        }
    }
    EXPECT_GT(jumped, 60);
    EXPECT_LT(jumped, 140);

    line->postUpdateAffector(0.1f);
    NBParticle3D late;
    late.position = {5, 5, 5};
    // Passed as not the first of its frame, because a first particle never jumps and would pass
    // this check whatever the clock said.
    line->process(&late, 0.1f, false);
    EXPECT_EQ(late.position, Vec3(5, 5, 5)) << "no jump once the frame is over";
}

// The deviation is multiplied by the length of the scale vector, not by one of its axes. For (1,
// 1, 1) that is 1.732, giving 2 * 1.732 = 3.464; for (2, 2, 2) it is 3.464, giving 6.928. The
// factor comes in with the setter or a rescale: before either of them the value is plain 1.
TEST_F(NBPathJitterAffectorTest, TheLineDeviationFollowsTheScaleLength) {
    NBLineAffector* line = NBLineAffector::create();
    EXPECT_FLOAT_EQ(line->getScaledMaxDeviation(), 1);
    line->setMaxDeviation(2);
    EXPECT_NEAR(line->getScaledMaxDeviation(), 3.464f, 1e-3f);
    line->notifyRescaled({2, 2, 2});
    EXPECT_NEAR(line->getScaledMaxDeviation(), 6.928f, 1e-3f);
    EXPECT_EQ(line->getAffectorScale(), Vec3(1, 1, 1)) << "the line keeps its own scale";
}

// The follower remembers the particle it processed last, so the order of the calls forms the
// chain. The far one is 20 from the lead and is pulled to 9.999. The next is then 25 - 9.999 =
// 15.001 away, still over the minimum, and lands 9.999 further on.
TEST_F(NBPathJitterAffectorTest, AFollowerPullsParticlesBackToTheMinimumBehindTheOneBefore) {
    NBParticleFollower* follower = NBParticleFollower::create();
    EXPECT_EQ(follower->getMaxDistance(), 3.4028200e38f);
    NBParticle3D lead;
    NBParticle3D far;
    NBParticle3D near;
    far.position = {0, 20, 0};
    near.position = {0, 25, 0};
    follower->process(&lead, 0.1f, true);
    follower->process(&far, 0.1f, false);
    follower->process(&near, 0.1f, false);
    EXPECT_EQ(lead.position, Vec3::ZERO);
    EXPECT_NEAR(far.position.y, 9.999f, 1e-4f) << "10 x 0.9999 behind the lead";
    EXPECT_NEAR(near.position.y, 19.998f, 1e-3f) << "measured from the moved particle before it";

    follower->setMaxDistance(5);
    NBParticle3D beyond;
    beyond.position = {0, 100, 0};
    // The true flag starts a new chain at the lead; without it the lead itself would be measured
    // against the last particle of the earlier chain.
    follower->process(&lead, 0.1f, true);
    follower->process(&beyond, 0.1f, false);
    EXPECT_EQ(beyond.position, Vec3(0, 100, 0)) << "beyond the maximum it is let go";
}

// The path is applied as a difference between two points of it, not as a position. The particle
// keeps its offset of 3 along x and gains the whole length of 10 along y by the end of its life.
TEST_F(NBPathJitterAffectorTest, APathFollowerCarriesAParticleAlongThePathOverItsLife) {
    NBPathFollower* path = NBPathFollower::create();
    NBParticle3D particle;
    particle.totalTimeToLive = 1;
    particle.timeToLive = 1;
    particle.position = {3, 0, 0};
    path->process(&particle, 0.1f, true);
    EXPECT_EQ(particle.position, Vec3(3, 0, 0)) << "no points, no move";

    path->addPoint({0, 0, 0});
    path->addPoint({0, 10, 0});
    for (int frame = 0; frame < 10; ++frame) {
        path->process(&particle, 0.1f, frame == 0);
        // Nothing else ages this hand-made particle, and its place on the path comes from its
        // remaining life. Ten subtractions of 0.1f gather rounding errors, hence the wider
        // tolerance for y.
        particle.timeToLive -= 0.1f;
    }
    EXPECT_NEAR(particle.position.x, 3, 1e-4f);
    EXPECT_NEAR(particle.position.y, 10, 1e-3f);

    NBParticle3D lifeless;
    // The share of life spent is a division by the total life, which has no usable result for 0.
    lifeless.totalTimeToLive = 0;
    lifeless.timeToLive = 0;
    path->process(&lifeless, 0.1f, false);
    EXPECT_EQ(lifeless.position, Vec3::ZERO) << "a life of 0 gets no step and no NaN";
}

// Speed 0 leaves the shake as the only cause of a change in x. Twenty frames of 0.1 s make 2 s, so
// shakes are expected at about frames 1, 6, 11 and 16. The count may vary by one because sums of
// 0.1f are not exact.
TEST_F(NBPathJitterAffectorTest, TheRandomiserShakesOnItsFirstLiveFrameAndThenAtItsStep) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(10, 100, 0, &emitter);
    NBRandomiser* shake = NBRandomiser::create();
    shake->setRandomDirection(false);
    shake->setMaxDeviationX(1);
    shake->setTimeStep(0.5f);
    technique->addAffector(shake);
    technique->startParticleSystem();

    std::vector<int> shakeFrames;
    std::vector<float> lastX;
    for (int frame = 1; frame <= 20; ++frame) {
        step(0.1f);
        bool moved = false;
        size_t index = 0;
        for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
            // Compares by index, which works because a life of 100 s keeps every particle in the
            // list and newcomers join at the end. Those have no earlier x yet and are skipped.
            if (index < lastX.size() && record->position.x != lastX[index]) {
                moved = true;
            }
            ++index;
        }
        lastX.clear();
        for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
            lastX.push_back(record->position.x);
            // The first frame has nothing to compare with, so any x away from the emission point
            // at 0 counts as a shake.
            moved = moved || (frame == 1 && record->position.x != 0);
        }
        if (moved) {
            shakeFrames.push_back(frame);
        }
    }
    ASSERT_FALSE(shakeFrames.empty());
    EXPECT_EQ(shakeFrames.front(), 1) << "the preloaded clock shakes the first frame with particles";
    EXPECT_GE(shakeFrames.size(), 3u);
    EXPECT_LE(shakeFrames.size(), 5u);
    for (size_t i = 1; i < shakeFrames.size(); ++i) {
        EXPECT_GE(shakeFrames[i] - shakeFrames[i - 1], 5) << "about every 0.5 s";
    }
}

// The technique has no emitter and so no live particle. The close of one frame and the opening of
// the next must not make the affector due, or the first shake would be spent before there is
// anything to shake.
TEST_F(NBPathJitterAffectorTest, ARandomiserOfPositionsLeavesFrozenParticlesAndNeedsLiveOnes) {
    NBParticleSystem3D* technique = makeTechnique();
    NBRandomiser* shake = NBRandomiser::create();
    shake->setRandomDirection(false);
    shake->setMaxDeviationY(1);
    shake->setTimeStep(0.5f);
    technique->addAffector(shake);
    shake->postUpdateAffector(0.1f);
    shake->preUpdateAffector(0.1f);
    EXPECT_FALSE(shake->isUpdateDue()) << "no live particle: the clock stands";

    shake->setTimeStep(0);
    NBParticle3D frozen;
    frozen.frozen = true;
    NBRandomiser* direct = NBRandomiser::create();
    direct->setRandomDirection(false);
    direct->setMaxDeviationY(1);
    direct->process(&frozen, 0.1f, true);
    EXPECT_EQ(frozen.position, Vec3::ZERO);
    // The same affector now changes the direction of the same frozen particle. This also shows
    // that it was due above, so the position was left alone because of the freeze and not because
    // of the clock.
    direct->setRandomDirection(true);
    direct->process(&frozen, 0.1f, false);
    EXPECT_NE(frozen.direction.y, 0) << "a frozen particle's direction is still shaken";
    EXPECT_GE(frozen.direction.y, -1);
    EXPECT_LT(frozen.direction.y, 1);
}

// Reads the values back through the getters, then runs the four affectors together.
TEST_F(NBPathJitterAffectorTest, TheFixtureReadsEveryPropertyAndRuns) {
    NBParticleSystem3D* system = load("fx/scripts/path_jitter.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Motes");
    auto* line = dynamic_cast<NBLineAffector*>(technique->getAffector("Wander"));
    auto* chain = dynamic_cast<NBParticleFollower*>(technique->getAffector("Chain"));
    auto* rise = dynamic_cast<NBPathFollower*>(technique->getAffector("Rise"));
    auto* shake = dynamic_cast<NBRandomiser*>(technique->getAffector("Shake"));
    // The cast gives null for a missing name as well as for a wrong type, so this covers both
    // before the pointers are used.
    ASSERT_TRUE(line && chain && rise && shake);
    EXPECT_EQ(line->getEnd(), Vec3(0, 5, 0));
    EXPECT_FLOAT_EQ(line->getMaxDeviation(), 0.5f);
    EXPECT_FLOAT_EQ(line->getTimeStep(), 0.2f);
    EXPECT_FLOAT_EQ(line->getDrift(), 0.3f);
    EXPECT_FLOAT_EQ(chain->getMinDistance(), 0.5f);
    EXPECT_FLOAT_EQ(chain->getMaxDistance(), 4);
    EXPECT_EQ(rise->getPath().getNumPoints(), 3);
    EXPECT_FLOAT_EQ(shake->getMaxDeviationZ(), 0.2f);
    EXPECT_FLOAT_EQ(shake->getTimeStep(), 0.3f);
    EXPECT_FALSE(shake->isRandomDirection());

    // The path points are a list inside the affector, which a copy of the plain properties alone
    // would miss.
    NBParticleSystem3D* copy = technique->clone();
    auto* copiedRise = dynamic_cast<NBPathFollower*>(copy->getAffector("Rise"));
    ASSERT_NE(copiedRise, nullptr);
    EXPECT_EQ(copiedRise->getPath().getNumPoints(), 3);

    run(system, "Motes", 25);
    ASSERT_GT(technique->getParticlePool().getActiveDataCount(), 0u);
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        // A NaN or an infinity from one affector would spread through the positions the others
        // read, so checking the end state is enough to notice it.
        ASSERT_TRUE(std::isfinite(record->position.x) && std::isfinite(record->position.y) &&
                    std::isfinite(record->position.z));
    }
}

} // namespace
} // namespace tessel::test
