// The force field: its noise, the box it covers, the swing, its script properties and bad values, and a
// script over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NimbusScriptSupport.h"
#include "nimbus/affectors/NBForceFieldAffector.h"
#include "nimbus/affectors/NBNoise3D.h"

namespace tessel::test {
namespace {

using NBForceFieldAffectorTest = NimbusScriptTest;

/// The noise the affector's defaults build: 2 octaves, frequency 1, amplitude 1, persistence 3.
NBNoise3D defaultNoise() {
    // Tests compare this separate object with the one inside the field, which works because
    // initialise gives the same noise for the same arguments. If the affector's defaults change,
    // these numbers must follow.
    NBNoise3D noise;
    noise.initialise(2, 1.0, 1.0, 3.0);
    return noise;
}

/// The change of direction a default field at the origin gives a particle at `position` in 0.1 s.
Vec3 pushAt(NBForceFieldAffector* field, const Vec3& position) {
    // The particle starts with direction zero, so what it holds afterwards is the push itself. The
    // field must have been prepared first; preUpdateAffector is not called, so the box stays where
    // prepare put it.
    NBParticle3D particle;
    particle.position = position;
    field->process(&particle, 0.1f, true);
    return particle.direction;
}

TEST_F(NBForceFieldAffectorTest, TheNoiseIsZeroOnTheLatticeAndNeverNegative) {
    const NBNoise3D noise = defaultNoise();
    // Gradient noise vanishes at whole coordinates, so exact zeros are expected, for negative and
    // large ones too.
    EXPECT_EQ(noise.noise(1, 2, 3), 0.0);
    EXPECT_EQ(noise.noise(0, 0, 0), 0.0);
    EXPECT_EQ(noise.noise(-4, 7, 255), 0.0);
    bool sawPositive = false;
    // Starting at 0.05 with a step of 0.37 gives eight samples, from 0.05 to 2.64, and none falls
    // on a whole number. The flag makes sure that noise stuck at zero does not pass as never
    // negative.
    for (double x = 0.05; x < 3; x += 0.37) {
        const double value = noise.noise(x, 0.3, 0.7);
        EXPECT_GE(value, 0.0) << x;
        sawPositive = sawPositive || value > 0;
    }
    EXPECT_TRUE(sawPositive);
    NBNoise3D silent;
    silent.initialise(0, 1, 1, 3);
    EXPECT_EQ(silent.noise(0.3, 0.4, 0.5), 0.0) << "no octave, no noise";
}

TEST_F(NBForceFieldAffectorTest, AtTheBoxCentreTheForceIsTheCentralDifferenceTimesTheScale) {
    NBForceFieldAffector* field = NBForceFieldAffector::create();
    EXPECT_FLOAT_EQ(field->getScaleForce(), 400);
    EXPECT_EQ(field->getOctaves(), 2);
    EXPECT_EQ(field->getPersistence(), 3.0);
    EXPECT_EQ(field->getWorldSize(), Vec3(500, 500, 500));
    EXPECT_FALSE(field->isMovementSet());
    // The box is centred on the affector, so preparing puts its lowest corner at minus half the
    // world size: -500 / 2 = -250.
    field->prepare();
    EXPECT_EQ(field->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));

    const NBNoise3D noise = defaultNoise();
    const Vec3 push = pushAt(field, Vec3::ZERO);
    // The origin maps to (0 + 250) / 500 = 0.5 on each axis, and the samples lie one default delta
    // of 1 to either side, at 1.5 and -0.5. The difference is not divided by the distance between
    // them; it is just multiplied by the scale 400 and dt 0.1.
    const auto expectedX = static_cast<float>(noise.noise(1.5, 0.5, 0.5) - noise.noise(-0.5, 0.5, 0.5));
    const auto expectedY = static_cast<float>(noise.noise(0.5, 1.5, 0.5) - noise.noise(0.5, -0.5, 0.5));
    EXPECT_FLOAT_EQ(push.x, expectedX * 400 * 0.1f);
    EXPECT_FLOAT_EQ(push.y, expectedY * 400 * 0.1f);
}

TEST_F(NBForceFieldAffectorTest, OnlyParticlesInsideTheBoxFacesIncludedArePushed) {
    NBForceFieldAffector* field = NBForceFieldAffector::create();
    field->setDelta(0.1f);
    field->prepare();
    const NBNoise3D noise = defaultNoise();
    // 251 maps to 501 / 500 = 1.002, just past the upper face.
    EXPECT_EQ(pushAt(field, {251, 0, 0}), Vec3::ZERO) << "outside";
    // Comparisons with NaN are false, so a test for being below or above the box would let it
    // through; it has to be turned away as well.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(pushAt(field, {nan, 0, 0}), Vec3::ZERO) << "a position that maps to no number";
    // 250 maps to exactly 1, and with delta 0.1 the samples are at 1.1 and 0.9. Sampling beyond
    // the face is allowed; only the particle itself has to be inside.
    const Vec3 onFace = pushAt(field, {250, 0, 0});
    const auto expected = static_cast<float>(noise.noise(1.1, 0.5, 0.5) - noise.noise(0.9, 0.5, 0.5));
    EXPECT_FLOAT_EQ(onFace.x, expected * 400 * 0.1f) << "a face counts as inside";
    // Makes sure the expected value is not zero, which a rejected particle would match too.
    EXPECT_NE(onFace.x, 0);
}

TEST_F(NBForceFieldAffectorTest, ReadsItsPropertiesWithGenerationSuppressedAndDropsBadValues) {
    NBParticleSystem3D* system = load("fx/scripts/force_field.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Smoke");
    auto* stir = dynamic_cast<NBForceFieldAffector*>(technique->getAffector("Stir"));
    auto* careless = dynamic_cast<NBForceFieldAffector*>(technique->getAffector("Careless"));
    ASSERT_TRUE(stir && careless);
    // Setters called while the script is read only store their values; the noise is built later,
    // once the system runs.
    EXPECT_FALSE(stir->getForceField().hasCalculation()) << "nothing is generated while translating";
    EXPECT_FLOAT_EQ(stir->getDelta(), 0.05f);
    EXPECT_FLOAT_EQ(stir->getScaleForce(), 20);
    EXPECT_EQ(stir->getOctaves(), 3);
    EXPECT_EQ(stir->getFrequency(), 2.0);
    EXPECT_EQ(stir->getAmplitude(), 1.5);
    EXPECT_EQ(stir->getPersistence(), 0.5);
    EXPECT_EQ(stir->getWorldSize(), Vec3(200, 200, 200));
    EXPECT_TRUE(stir->isIgnoreNegativeY());
    EXPECT_EQ(stir->getMovement(), Vec3(0, 10, 0));
    EXPECT_TRUE(stir->isMovementSet());

    // Too many octaves are cut to the limit, while a bad world size is dropped and the default
    // kept. Positions are divided by the box side, so a side of 0 could not be used.
    EXPECT_EQ(careless->getOctaves(), NBForceFieldAffector::kMaxOctaves) << "70000 is capped";
    EXPECT_EQ(careless->getWorldSize(), Vec3(500, 500, 500)) << "a side of 0 is ignored";
    EXPECT_EQ(careless->getForceFieldType(), NBForceField::ForceFieldType::Realtime);

    run(system, "Smoke", 20);
    EXPECT_TRUE(stir->getForceField().hasCalculation());
    ASSERT_GT(technique->getParticlePool().getActiveDataCount(), 0u);
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        const auto* particle = static_cast<const NBParticle3D*>(record);
        ASSERT_TRUE(std::isfinite(particle->direction.x) && std::isfinite(particle->direction.y) &&
                    std::isfinite(particle->direction.z));
    }
}

TEST_F(NBForceFieldAffectorTest, IgnoreFlagsAndNoOctavesRemoveTheForce) {
    NBForceFieldAffector* ignoring = NBForceFieldAffector::create();
    ignoring->setIgnoreNegativeY(true);
    ignoring->prepare();
    // (10, 20, 30) maps to (0.52, 0.54, 0.56), off the lattice, so x has a push while y is
    // cleared.
    const Vec3 push = pushAt(ignoring, {10, 20, 30});
    EXPECT_EQ(push.y, 0) << "the whole y component, whatever its sign";
    EXPECT_NE(push.x, 0);

    NBForceFieldAffector* silent = NBForceFieldAffector::create();
    // Without octaves the noise is 0 everywhere, so the differences and the force are 0 as well.
    silent->setOctaves(0);
    silent->prepare();
    EXPECT_EQ(pushAt(silent, {10, 20, 30}), Vec3::ZERO);

    NBForceFieldAffector* matrix = NBForceFieldAffector::create();
    // The matrix type builds no calculation, and process has to cope with that by leaving the
    // particle as it is.
    matrix->setForceFieldType(NBForceField::ForceFieldType::Matrix);
    matrix->prepare();
    EXPECT_FALSE(matrix->getForceField().hasCalculation());
    EXPECT_EQ(pushAt(matrix, {10, 20, 30}), Vec3::ZERO);
}

TEST_F(NBForceFieldAffectorTest, TheBoxSwingsOnlyWithAMovementAndAPeriodOfAFrameOrMore) {
    NBForceFieldAffector* field = NBForceFieldAffector::create();
    // Setting the frequency turns movement on, and setting a zero movement turns it off again. In
    // the reverse order the flag ends up true although the movement is zero, so the flag alone
    // does not mean that the box will move.
    field->setMovementFrequency(2);
    field->setMovement(Vec3::ZERO);
    EXPECT_FALSE(field->isMovementSet()) << "the last setter decides";
    field->setMovement(Vec3::ZERO);
    field->setMovementFrequency(2);
    EXPECT_TRUE(field->isMovementSet());

    field->setMovement({0, 10, 0});
    field->prepare();
    // Kept as a copy, since the update below shifts the field's own base. The swing is measured
    // from this prepared position.
    const Vec3 base = field->getForceField().getForceFieldPositionBase();
    // The movement frequency acts as a period in seconds: 0.5 s of 2 s is a quarter, where the
    // sine is 1 and the offset is the full 10.
    field->preUpdateAffector(0.5f);
    // A quarter of the period: the full swing.
    EXPECT_NEAR(field->getForceField().getForceFieldPositionBase().y, base.y + 10, 1e-4f);

    NBForceFieldAffector* quick = NBForceFieldAffector::create();
    quick->setMovement({0, 10, 0});
    // A period of 0.01 s is shorter than a frame of 1/60 s, about 0.0167 s, so the box is not
    // swung at all and its base stays exactly equal over all 30 frames.
    quick->setMovementFrequency(0.01f);
    quick->prepare();
    const Vec3 quickBase = quick->getForceField().getForceFieldPositionBase();
    for (int frame = 0; frame < 30; ++frame) {
        quick->preUpdateAffector(1.0f / 60);
    }
    EXPECT_EQ(quick->getForceField().getForceFieldPositionBase(), quickBase);
}

} // namespace
} // namespace tessel::test
