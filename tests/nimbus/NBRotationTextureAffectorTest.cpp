// The geometry rotator, texture animator and texture rotator: emission and per-frame steps on hand-made
// particles, their script properties, and a script over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "NimbusScriptSupport.h"
#include "nimbus/affectors/NBGeometryRotator.h"
#include "nimbus/affectors/NBTextureAnimator.h"
#include "nimbus/affectors/NBTextureRotator.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"

namespace tessel::test {
namespace {

using NBRotationTextureAffectorTest = NimbusScriptTest;

/// The cells a particle of `life` seconds passes through, each new cell once, over `frames` frames.
std::vector<int> cellsVisited(NBTextureAnimator* animator, float life, int frames, float deltaSeconds) {
    // The particle is made by hand and gets its life before emission, because the animator can
    // derive its time step from it.
    NBParticle3D particle;
    particle.timeToLive = life;
    particle.totalTimeToLive = life;
    animator->initParticleForEmission(&particle);
    // The list begins with the cell chosen at emission, before any frame has passed.
    std::vector<int> cells{particle.textureCoordsCurrent};
    for (int frame = 0; frame < frames; ++frame) {
        // The affector's own update comes once per frame and before its particles, because a
        // shared time step is counted there.
        animator->preUpdateAffector(deltaSeconds);
        animator->process(&particle, deltaSeconds, true);
        // Only a change of cell is noted, so staying on one cell for many frames gives a single
        // entry.
        if (particle.textureCoordsCurrent != cells.back()) {
            cells.push_back(particle.textureCoordsCurrent);
        }
    }
    return cells;
}

NBTextureAnimator* animatorOf(int32_t type, uint16_t start, uint16_t end) {
    NBTextureAnimator* animator = NBTextureAnimator::create();
    animator->setTextureAnimationType(type);
    animator->setTextureCoordsStart(start);
    animator->setTextureCoordsEnd(end);
    // Without a random start a particle begins at `start`, which the expected cell lists count on.
    animator->setTextureStartRandom(false);
    return animator;
}

TEST_F(NBRotationTextureAffectorTest, TheTextureAnimatorStepsThroughItsCellsOnTheParticlesOwnStep) {
    struct Row {
        const char* name;
        int32_t type;
        uint16_t start;
        uint16_t end;
        float expectedStep; // for a life of 2 s
        int frames;         // of 0.1 s
        std::vector<int> expectedCells;
    };
    // A loop over 0..3 has four cells, so a life of 2 s gives steps of 0.5 s. Up and down over
    // 0..2 passes five cells, 0 1 2 1 0, hence 2 / 5 = 0.4 s. A range of one cell takes the whole
    // life. The frame counts end between two steps: 22 frames make 2.2 s, enough for four steps of
    // 0.5 s but not for five.
    const Row rows[] = {
        {"loop 0..3 over 2 s", NBTextureAnimator::kLoop, 0, 3, 0.5f, 22, {0, 1, 2, 3, 0}},
        {"up and down 0..2", NBTextureAnimator::kUpDown, 0, 2, 0.4f, 23, {0, 1, 2, 1, 0, 1}},
        {"up and down of one cell stays on it", NBTextureAnimator::kUpDown, 4, 4, 2.0f, 50, {4}},
        {"a range ending below its start is its start", NBTextureAnimator::kLoop, 3, 1, 2.0f, 50, {3}},
        {"random changes its step to the whole life", NBTextureAnimator::kRandom, 5, 5, 2.0f, 50, {5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBTextureAnimator* animator = animatorOf(row.type, row.start, row.end);
        NBParticle3D particle;
        particle.timeToLive = 2;
        animator->initParticleForEmission(&particle);
        EXPECT_FLOAT_EQ(particle.textureAnimationTimeStep, row.expectedStep);
        EXPECT_EQ(cellsVisited(animator, 2, row.frames, 0.1f), row.expectedCells);
    }
}

TEST_F(NBRotationTextureAffectorTest, RandomCellsStayInsideTheRange) {
    NBTextureAnimator* animator = animatorOf(NBTextureAnimator::kRandom, 2, 5);
    animator->setTextureStartRandom(true);
    animator->setTimeStep(0.05f);
    // Indexed by cell number. The two assertions in the loop keep the index within the eight
    // entries.
    std::vector<int> seen(8, 0);
    NBParticle3D particle;
    for (int i = 0; i < 200; ++i) {
        animator->initParticleForEmission(&particle);
        ASSERT_GE(particle.textureCoordsCurrent, 2);
        ASSERT_LE(particle.textureCoordsCurrent, 5);
        ++seen[particle.textureCoordsCurrent];
    }
    for (int cell = 2; cell <= 5; ++cell) {
        // 200 draws over four cells give about 50 each, so more than 20 leaves ample room for
        // chance.
        EXPECT_GT(seen[cell], 20) << cell;
    }
}

TEST_F(NBRotationTextureAffectorTest, ASharedTimeStepMovesEveryParticleOnTheSameFrames) {
    NBTextureAnimator* animator = animatorOf(NBTextureAnimator::kLoop, 0, 9);
    animator->setTimeStep(0.25f);
    NBParticle3D young;
    NBParticle3D old;
    young.timeToLive = 1;
    old.timeToLive = 5;
    // The older particle gets a longer life and a count of its own that is almost due. Neither may
    // matter once the animator has a time step set.
    old.textureAnimationTimeStepCount = 0.2f;
    animator->initParticleForEmission(&young);
    animator->initParticleForEmission(&old);
    // A different cell makes sure that only the moment of change is shared, not the cell itself.
    // Four steps from 4 end at 8, so no wrap occurs within the range 0..9.
    old.textureCoordsCurrent = 4;
    std::vector<int> changedFrames;
    for (int frame = 1; frame <= 12; ++frame) {
        const uint16_t before = young.textureCoordsCurrent;
        const uint16_t oldBefore = old.textureCoordsCurrent;
        animator->preUpdateAffector(0.1f);
        // The last argument is true for the first particle of a frame and false for the ones after
        // it.
        animator->process(&young, 0.1f, true);
        animator->process(&old, 0.1f, false);
        EXPECT_EQ(young.textureCoordsCurrent != before, old.textureCoordsCurrent != oldBefore) << frame;
        if (young.textureCoordsCurrent != before) {
            changedFrames.push_back(frame);
        }
    }
    // Twelve frames of 0.1 s make 1.2 s, which holds four whole steps of 0.25 s.
    EXPECT_EQ(changedFrames.size(), 4u);
}

TEST_F(NBRotationTextureAffectorTest, TheTextureRotatorWrapsOncePastTwoPi) {
    NBTextureRotator* rotator = NBTextureRotator::create();
    NBParticle3D particle;
    rotator->initParticleForEmission(&particle);
    EXPECT_EQ(particle.zRotation, 0);
    EXPECT_EQ(particle.zRotationSpeed, 10);
    rotator->process(&particle, 1.0f, true);
    // One second at the default speed of 10 gives 10, and taking off two pi once leaves 3.717.
    EXPECT_NEAR(particle.zRotation, 3.717f, 1e-3f);

    // Without its own rotation the particle follows the rotator's current speed, so the new value
    // counts from the next step. Two steps of -2 take 3.717 to 1.717 and then to -0.283, which
    // stays negative.
    rotator->setRotationSpeed(fixedValue(-2));
    rotator->process(&particle, 1.0f, false);
    rotator->process(&particle, 1.0f, false);
    EXPECT_NEAR(particle.zRotation, 3.717f - 4, 1e-3f) << "below 0 the angle is not wrapped";
}

TEST_F(NBRotationTextureAffectorTest, TheTextureRotatorWithItsOwnRotationKeepsTheSpeedOfEmission) {
    NBTextureRotator* rotator = NBTextureRotator::create();
    rotator->setUseOwnRotation(true);
    rotator->setRotation(fixedValue(1));
    rotator->setRotationSpeed(fixedValue(2));
    NBParticle3D particle;
    rotator->initParticleForEmission(&particle);
    EXPECT_EQ(particle.zRotation, 1);
    // The changed speed must not reach a particle already emitted: 1 + 2 x 0.5 = 2, while a speed
    // of 100 would turn it much further.
    rotator->setRotationSpeed(fixedValue(100));
    rotator->process(&particle, 0.5f, true);
    EXPECT_FLOAT_EQ(particle.zRotation, 2);
}

TEST_F(NBRotationTextureAffectorTest, AGeometryRotatorWithoutAnAxisGivesEachParticleItsOwn) {
    NBGeometryRotator* rotator = NBGeometryRotator::create();
    NBParticle3D first;
    NBParticle3D second;
    rotator->initParticleForEmission(&first);
    rotator->initParticleForEmission(&second);
    // Both the orientation and the axis must have length 1, or the turns made from them would
    // distort the particle. The drawn axes have no negative component.
    for (const NBParticle3D* particle : {&first, &second}) {
        const Quaternion& q = particle->orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5f);
        const Vec3& axis = particle->rotationAxis;
        EXPECT_NEAR(axis.length(), 1, 1e-5f);
        EXPECT_GE(axis.x, 0);
        EXPECT_GE(axis.y, 0);
        EXPECT_GE(axis.z, 0);
    }
    EXPECT_NE(first.rotationAxis, second.rotationAxis);
    EXPECT_NE(first.orientation, second.orientation);

    // The turn is about the particle's own axis, by 10 rad/s x dt.
    const Quaternion before = first.orientation;
    // The default speed of 10 over 0.1 s is a turn of 1 radian, the angle in the expected product.
    rotator->process(&first, 0.1f, true);
    // The turn stands on the left of the old orientation. Quaternion products do not commute, so
    // the other order would give a different result.
    const Quaternion expected = Quaternion(first.rotationAxis, 1.0f) * before;
    EXPECT_NEAR(first.orientation.x, expected.x, 1e-5f);
    EXPECT_NEAR(first.orientation.w, expected.w, 1e-5f);
}

TEST_F(NBRotationTextureAffectorTest, AGeometryRotatorWithAnAxisTurnsEveryParticleAboutIt) {
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique T\n {\n  affector GeometryRotator G\n  {\n   rotation_axis 0 0 1\n"
                 "   geom_rot_rotation_speed 2\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* rotator = dynamic_cast<NBGeometryRotator*>(techniqueOf(system, "T")->getAffector("G"));
    ASSERT_NE(rotator, nullptr);
    NBParticle3D particle;
    rotator->initParticleForEmission(&particle);
    EXPECT_EQ(particle.orientation, Quaternion::identity()) << "an axis leaves the emitted orientation";
    rotator->process(&particle, 0.5f, true);
    // 2 radians a second for 0.5 s is a turn of 1 radian, and a quaternion holds the sine and
    // cosine of half the angle, here 0.5.
    EXPECT_NEAR(particle.orientation.z, std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(particle.orientation.w, std::cos(0.5f), 1e-5f);
}

TEST_F(NBRotationTextureAffectorTest, OwnRotationKeepsTheSpeedDrawnAtEmission) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  affector GeometryRotator G\n  {\n   use_own_rotation true\n"
        "   rotation_axis 0 1 0\n   rotation_speed dyn_random\n   {\n    min 1\n    max 5\n   }\n  }\n "
        "}\n}\n");
    ASSERT_NE(system, nullptr);
    auto* rotator = dynamic_cast<NBGeometryRotator*>(techniqueOf(system, "T")->getAffector("G"));
    ASSERT_NE(rotator, nullptr);
    ASSERT_EQ(rotator->getRotationSpeed()->getType(), NBDynamicAttribute::Type::Random);
    NBParticle3D particle;
    rotator->initParticleForEmission(&particle);
    // The speed is random, so the test keeps the drawn value and calculates the expected turn from
    // it.
    const float drawn = particle.rotationSpeed;
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 5);
    for (int frame = 0; frame < 5; ++frame) {
        rotator->process(&particle, 0.1f, frame == 0);
    }
    EXPECT_EQ(particle.rotationSpeed, drawn);
    // Five frames of 0.1 s turn the particle by drawn x 0.5 about y, and half of that goes into
    // the sine. A speed drawn again each frame would not fit this sum.
    EXPECT_NEAR(particle.orientation.y, std::sin(drawn * 0.5f / 2), 1e-4f);
}

TEST_F(NBRotationTextureAffectorTest, ReadsTheTextureProperties) {
    // The animation type is given twice, and the unknown second word must leave the first one in
    // place. The two speeds and angles show both forms of a value: a plain number and a dyn_random
    // block.
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  affector TextureAnimator A\n  {\n   texture_coords_start 65537\n"
        "   end_texture_coords_range 7\n   texture_animation_type up_down\n   texture_animation_type "
        "sideways\n"
        "   time_step_animation 0.3\n   texture_start_random false\n  }\n  affector TextureRotator R\n"
        "  {\n   use_own_rotation true\n   rotation 0.5\n   tex_rot_speed dyn_random\n   {\n    min 1\n"
        "    max 2\n   }\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* animator = dynamic_cast<NBTextureAnimator*>(techniqueOf(system, "T")->getAffector("A"));
    auto* rotator = dynamic_cast<NBTextureRotator*>(techniqueOf(system, "T")->getAffector("R"));
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(animator->getTextureCoordsStart(), 1) << "65537 keeps its low 16 bits";
    EXPECT_EQ(animator->getTextureCoordsEnd(), 7);
    EXPECT_EQ(animator->getTextureAnimationType(), NBTextureAnimator::kUpDown);
    // This flag goes along with the value: without it the step is derived from each particle's
    // life.
    EXPECT_TRUE(animator->isTimeStepSet());
    EXPECT_FLOAT_EQ(animator->getTimeStep(), 0.3f);
    EXPECT_FALSE(animator->isTextureStartRandom());
    EXPECT_TRUE(rotator->isUseOwnRotation());
    EXPECT_FLOAT_EQ(rotator->getRotation()->getValue(0), 0.5f);
    EXPECT_EQ(rotator->getRotationSpeed()->getType(), NBDynamicAttribute::Type::Random);
}

TEST_F(NBRotationTextureAffectorTest, TheFixtureCyclesCellsAndTurnsOverFrames) {
    NBParticleSystem3D* system = load("fx/scripts/rotation_texture.nimbus");
    ASSERT_NE(system, nullptr);
    // The particles are read from the pool after the run, since the cell, angle and orientation
    // are kept in its records.
    run(system, "Flakes", 12);
    const ParticlePool& pool = techniqueOf(system, "Flakes")->getParticlePool();
    // Without enough particles the loop below would check little or nothing and still pass.
    ASSERT_GT(pool.getActiveDataCount(), 5u);
    bool sawLaterCell = false;
    for (const Particle3D* record : pool.getActiveDataList()) {
        const auto* particle = static_cast<const NBParticle3D*>(record);
        EXPECT_FLOAT_EQ(particle->textureAnimationTimeStep, 0.5f) << "life 2 over four cells";
        EXPECT_LE(particle->textureCoordsCurrent, 3);
        // One particle past cell 0 is enough, as those emitted less than 0.5 s ago are still on
        // their first cell.
        sawLaterCell = sawLaterCell || particle->textureCoordsCurrent > 0;
        EXPECT_GE(particle->zRotation, 0);
        // The bound is two pi as a float and is allowed itself, because an angle is wrapped only
        // once it has gone past it.
        EXPECT_LE(particle->zRotation, 6.2831855f);
        const Quaternion& q = particle->orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-4f);
    }
    EXPECT_TRUE(sawLaterCell);
}

} // namespace
} // namespace tessel::test
