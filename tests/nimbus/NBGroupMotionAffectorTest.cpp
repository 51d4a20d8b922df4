// The align, flock-centering, velocity-matching and collision-avoidance affectors: over hand-made
// flocks and from a script over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NimbusScriptSupport.h"
#include "nimbus/affectors/NBAlignAffector.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"
#include "nimbus/affectors/NBFlockCenteringAffector.h"
#include "nimbus/affectors/NBVelocityMatchingAffector.h"

namespace tessel::test {
namespace {

using NBGroupMotionAffectorTest = NimbusScriptTest;

// Calls the affector directly on three particles at x 0, 5 and 10, without a technique. Each later
// particle is turned along the unit vector to the one before it, (5 - 10) / 5 = -1 on x, and its
// height becomes the distance between them, 5.
TEST_F(NBGroupMotionAffectorTest, AlignFacesAndStretchesToThePreviousParticle) {
    NBAlignAffector* align = NBAlignAffector::create();
    align->setResize(true);
    std::vector<NBParticle3D> particles(3);
    for (size_t i = 0; i < particles.size(); ++i) {
        particles[i].position = {static_cast<float>(5 * i), 0, 0};
        particles[i].height = 2;
        particles[i].orientation = {0.5f, 0.5f, 0.5f, 0.5f};
    }
    // The order matters: each particle is measured against the one from the previous call, and the
    // flag for index 0 starts the chain. The third particle gets height 5, not 10, because its
    // partner is the second particle and not the first.
    for (size_t i = 0; i < particles.size(); ++i) {
        align->process(&particles[i], 0.1f, i == 0);
    }
    EXPECT_FLOAT_EQ(particles[0].height, 2) << "the first faces itself and keeps its height";
    // The vector from the first particle to itself is zero, so x, y and z become 0 while w keeps
    // its 0.5.
    EXPECT_EQ(particles[0].orientation, Quaternion(0, 0, 0, 0.5f));
    for (size_t i = 1; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(particles[i].height, 5);
        EXPECT_EQ(particles[i].orientation, Quaternion(-1, 0, 0, 0.5f)) << "w is kept";
    }
}

TEST_F(NBGroupMotionAffectorTest, FlockCenteringSteersTowardsLastFramesCentre) {
    NBParticleSystem3D* technique = makeTechnique();
    NBFlockCenteringAffector* flock = NBFlockCenteringAffector::create();
    flock->setPosition({0, 4, 0});
    technique->addAffector(flock);
    NBParticle3D left;
    NBParticle3D right;
    right.position = {10, 0, 0};

    // The average is settled here, before the process calls that use it. With nothing gathered yet
    // it is the affector's own position, and the pull is (average - position) x time: for the
    // right particle (-10, 4, 0) x 0.5 = (-5, 2, 0).
    flock->preUpdateAffector(0.5f);
    flock->process(&left, 0.5f, true);
    flock->process(&right, 0.5f, false);
    EXPECT_EQ(flock->getAverage(), Vec3(0, 4, 0)) << "the first frame pulls towards the affector";
    EXPECT_EQ(left.direction, Vec3(0, 2, 0));
    EXPECT_EQ(right.direction, Vec3(-5, 2, 0));

    // Cleared so that the second frame's pull stands alone. The positions have not moved, so the
    // average gathered in the first frame is (0 + 10) / 2 = 5 on x.
    left.direction = Vec3::ZERO;
    right.direction = Vec3::ZERO;
    flock->preUpdateAffector(0.5f);
    flock->process(&left, 0.5f, true);
    flock->process(&right, 0.5f, false);
    EXPECT_EQ(flock->getAverage(), Vec3(5, 0, 0));
    EXPECT_EQ(left.direction, Vec3(2.5f, 0, 0)) << "+5 t";
    EXPECT_EQ(right.direction, Vec3(-2.5f, 0, 0)) << "-5 t";
}

TEST_F(NBGroupMotionAffectorTest, TheRadiusAffectorsStoreTheirRadiusAndChangeNothing) {
    NBParticleSystem3D* system = load("fx/scripts/group_motion.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Flock");
    auto* match = dynamic_cast<NBVelocityMatchingAffector*>(technique->getAffector("Match"));
    auto* avoid = dynamic_cast<NBCollisionAvoidanceAffector*>(technique->getAffector("Avoid"));
    auto* align = dynamic_cast<NBAlignAffector*>(technique->getAffector("Facing"));
    ASSERT_TRUE(match && avoid && align);
    EXPECT_FLOAT_EQ(match->getRadius(), 50);
    EXPECT_FLOAT_EQ(avoid->getRadius(), 3) << "'radius' is not the avoidance radius";
    EXPECT_TRUE(align->isResize());

    NBParticle3D particle;
    particle.position = {1, 2, 3};
    particle.direction = {4, 5, 6};
    // The particle has a position and a direction that differ on every axis, so a change to any
    // component would show.
    match->process(&particle, 0.1f, true);
    avoid->process(&particle, 0.1f, false);
    EXPECT_EQ(particle.position, Vec3(1, 2, 3));
    EXPECT_EQ(particle.direction, Vec3(4, 5, 6));

    NBVelocityMatchingAffector* copy = NBVelocityMatchingAffector::create();
    match->copyAttributesTo(copy);
    EXPECT_FLOAT_EQ(copy->getRadius(), 50);

    run(system, "Flock", 20);
    // More than one live particle is required, so that the finite check below covers particles
    // that had a neighbour to align to.
    ASSERT_GT(technique->getParticlePool().getActiveDataCount(), 1u);
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        ASSERT_TRUE(std::isfinite(record->position.x) && std::isfinite(record->orientation.x));
    }
}

} // namespace
} // namespace tessel::test
