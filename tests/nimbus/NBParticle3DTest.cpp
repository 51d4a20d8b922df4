// The Nimbus particle record: its defaults, its own dimensions, its speed, its per-frame step with the
// behaviours it carries, and what its destructor leaves alone.
#include "nimbus/core/NBParticle3D.h"

#include <gtest/gtest.h>

#include "NimbusTestSupport.h"

namespace tessel::test {
namespace {

class NBParticle3DTest : public TesselTest {};

TEST_F(NBParticle3DTest, ANewRecordIsAVisualParticleWithTheDefaults) {
    const NBParticle3D particle;
    EXPECT_EQ(particle.particleType, NBParticle3D::ParticleType::Visual);
    EXPECT_EQ(particle.timeToLive, 10.0f);
    EXPECT_EQ(particle.totalTimeToLive, 10.0f);
    EXPECT_EQ(particle.mass, 1.0f);
    // The default radius is a value of its own: half the default width of 1 would be 0.5, and the
    // sizes do not feed into it until calculateBoundingSphereRadius or setOwnDimensions runs.
    EXPECT_FLOAT_EQ(particle.radius, 0.87f);
    EXPECT_EQ(particle.color, (Vec4{1, 1, 1, 1}));
    EXPECT_EQ(particle.initialColor, (Vec4{1, 1, 1, 1}));
    EXPECT_EQ(particle.rotationAxis, (Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(particle.textureAnimationTimeStep, 0.1f);
    EXPECT_TRUE(particle.textureAnimationDirectionUp);
    EXPECT_EQ(particle.entity, nullptr);
    EXPECT_EQ(particle.parentEmitter, nullptr);
    EXPECT_EQ(particle.eventFlags, 0u);
    EXPECT_FALSE(particle.frozen);
    EXPECT_FALSE(particle.ownDimensions);
    EXPECT_EQ(particle.width, 1.0f);
    // The event bits.
    EXPECT_EQ(NBParticle3D::kEventExpired, 1u);
    EXPECT_EQ(NBParticle3D::kEventEmitted, 2u);
    EXPECT_EQ(NBParticle3D::kEventCollided, 4u);
}

TEST_F(NBParticle3DTest, OwnDimensionsReplaceOnlyTheNonZeroSizesAndSetTheRadius) {
    NBParticle3D particle;
    // A 0 keeps the size the record already has, so the height stays at its default 1. The radius
    // becomes half the largest side: 4 / 2 = 2.
    particle.setOwnDimensions(2.0f, 0.0f, 4.0f);
    EXPECT_TRUE(particle.ownDimensions);
    EXPECT_EQ(particle.width, 2.0f);
    EXPECT_EQ(particle.height, 1.0f);
    EXPECT_EQ(particle.depth, 4.0f);
    EXPECT_EQ(particle.radius, 2.0f);

    NBParticle3D other;
    other.height = 6.0f;
    // Called alone, it works the radius out from the current sizes, 6 / 2 = 3, and leaves
    // ownDimensions unset; raising that flag is part of setOwnDimensions.
    other.calculateBoundingSphereRadius();
    EXPECT_EQ(other.radius, 3.0f);
    EXPECT_FALSE(other.ownDimensions);
}

TEST_F(NBParticle3DTest, ItsVelocityIsTheCurrentSpeedAgainstTheDrawnOne) {
    NBParticle3D particle;
    particle.initialVelocity = 100.0f;
    particle.direction = {0, 100, 0};
    // The result is initialVelocity times the length of direction over
    // initialScaledDirectionLength: 100 * 100 / 100 = 100 here, and 100 * 50 / 100 = 50 once the
    // direction is halved. With a length of 0 the division is left out, which gives 100 * 50 =
    // 5000.
    particle.initialScaledDirectionLength = 100.0f;
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 100.0f) << "right after emission";
    particle.direction = {0, 50, 0};
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 50.0f);
    particle.initialScaledDirectionLength = 0.0f;
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 5000.0f) << "no length to divide by";
}

TEST_F(NBParticle3DTest, ProcessSetsTheTimeFractionAndRunsTheBehaviours) {
    RecordingBehaviour::Counts counts;
    RecordingBehaviour* behaviour = RecordingBehaviour::create();
    behaviour->retain();
    // The clones carry this pointer too, so the updates of both land in one counter. It has to be
    // set before copyBehaviours, and counts has to outlive the record.
    behaviour->counts = &counts;
    {
        NBParticle3D particle;
        particle.copyBehaviours({behaviour, behaviour});
        ASSERT_EQ(particle.behaviours.size(), 2u);
        EXPECT_NE(particle.behaviours[0], behaviour) << "clones, not the template";
        EXPECT_EQ(particle.behaviours[0]->getReferenceCount(), 2u) << "retained (and autoreleased)";

        particle.timeToLive = 2.5f;
        // process reads the remaining life but does not reduce it: (10 - 2.5) / 10 = 0.75, where
        // taking the step of 0.1 off first would give 0.76.
        particle.process(0.1f);
        EXPECT_FLOAT_EQ(particle.timeFraction, 0.75f);
        EXPECT_EQ(counts.updates, 2);

        // A life of 0 is spent whole rather than divided by.
        particle.totalTimeToLive = 0.0f;
        particle.timeToLive = 0.0f;
        particle.process(0.1f);
        EXPECT_EQ(particle.timeFraction, 1.0f);
    }
    endFrame();
    // The clones went with the record (the leak check counts them); the template is untouched.
    EXPECT_EQ(behaviour->getReferenceCount(), 1u);
    behaviour->release();
}

TEST_F(NBParticle3DTest, DestroyingARecordLeavesItsEntityAlone) {
    RecordingBehaviour* entity = RecordingBehaviour::create();
    entity->retain();
    {
        NBParticle3D particle;
        // The plain assignment takes no reference. Once endFrame has dropped the one from create,
        // the count of 1 is the retain above; a release in the record's destructor would have
        // brought it to 0 and freed the object.
        particle.entity = entity;
    }
    endFrame();
    EXPECT_EQ(entity->getReferenceCount(), 1u);
    entity->release();
}

} // namespace
} // namespace tessel::test
