// The force affectors: linear and sine forces, gravity, jet and vortex, alone on hand-made particles
// and from scripts over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "NimbusScriptSupport.h"
#include "base/RandomHelper.h"
#include "base/TextJoin.h"
#include "math/Quaternion.h"
#include "nimbus/affectors/NBGravityAffector.h"
#include "nimbus/affectors/NBJetAffector.h"
#include "nimbus/affectors/NBLinearForceAffector.h"
#include "nimbus/affectors/NBSineForceAffector.h"
#include "nimbus/affectors/NBVortexAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel::test {
namespace {

using NBForceAffectorTest = NimbusScriptTest;

constexpr float kPi = 3.14159265358979f;

// Compares component by component with an absolute tolerance and non-fatal checks, so a miss on
// one axis still reports the other two. The default 1e-5 suits values of about 1 to 10; much
// larger ones need a wider tolerance, as float spacing grows with the value.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The frames a live particle of `technique` has been through at `deltaSeconds` each.
int framesLived(const NBParticle3D& particle, float deltaSeconds) {
    // Rounds rather than truncates because timeToLive is counted down in float steps: after three
    // frames of 0.1 the quotient may be 2.9999, which a plain cast would turn into 2. The step
    // passed in must be the one the system was run with.
    return static_cast<int>(std::lround((particle.totalTimeToLive - particle.timeToLive) / deltaSeconds));
}

// Splices one or more affector sections into the technique after its emitter. Velocity 0 leaves
// the affector as the sole source of direction, and a life of 100 outlasts the short runs below,
// so no particle expires. The emitter name P is also what exclude_emitter refers to.
std::string fountainWith(const std::string& affector) {
    return tessel::joinText(
        "system S\n{\n technique T\n {\n  emitter Point P\n  {\n   emission_rate 10\n   velocity 0\n"
        "   time_to_live 100\n  }\n",
        affector, "\n }\n}\n");
}

// With force -10 and a step of 0.1, each frame adds -1 to direction.y, so a particle's direction
// reveals how many frames the force has acted on it. One that has lived three frames must show (0,
// -3, 0).
TEST_F(NBForceAffectorTest, ALinearForceFromAScriptAddsItsForceEveryFrame) {
    NBParticleSystem3D* system =
        loadText(fountainWith("  affector LinearForce Wind\n  {\n   force_vector 0 -10 0\n  }"));
    ASSERT_NE(system, nullptr);
    run(system, "T", 5);

    const ParticlePool& pool = techniqueOf(system, "T")->getParticlePool();
    ASSERT_GE(pool.getActiveDataCount(), 3u);
    // A set, so particles born in the same frame count once. Without the check on its size, the
    // loop could pass on particles of a single age and miss a force that is applied once instead
    // of once a frame.
    std::set<int> ages;
    for (const Particle3D* record : pool.getActiveDataList()) {
        // The pool hands out base records; the downcast relies on this technique emitting
        // NBParticle3D particles.
        const auto* particle = static_cast<const NBParticle3D*>(record);
        const int frames = framesLived(*particle, 0.1f);
        ages.insert(frames);
        SCOPED_TRACE(frames);
        expectNear(particle->direction, Vec3(0, -1.0f * static_cast<float>(frames), 0));
    }
    EXPECT_GE(ages.size(), 3u) << "particles of several ages were checked";
}

// Two separate switches must have the same outcome: one turns the whole affector off, the other
// leaves it on but skips particles from emitter P, the one emitter that fountainWith writes.
TEST_F(NBForceAffectorTest, ADisabledOrExcludingForceLeavesParticlesAlone) {
    for (const char* properties : {"enabled false", "exclude_emitter P"}) {
        SCOPED_TRACE(properties);
        NBParticleSystem3D* system = loadText(fountainWith(tessel::joinText(
            "  affector LinearForce Wind\n  {\n   force_vector 0 -10 0\n   ", properties, "\n  }")));
        ASSERT_NE(system, nullptr);
        run(system, "T", 3);
        const ParticlePool& pool = techniqueOf(system, "T")->getParticlePool();
        // An empty pool would let the loop below pass without checking a particle.
        ASSERT_GT(pool.getActiveDataCount(), 0u);
        for (const Particle3D* record : pool.getActiveDataList()) {
            // Exact equality is fair here: the particles start with velocity 0 and no arithmetic
            // should touch their direction.
            EXPECT_EQ(static_cast<const NBParticle3D*>(record)->direction, Vec3::ZERO);
        }
    }
}

// Add computes direction + force x dt x age factor, where the factor is 1 by default, 1 -
// timeFraction for TtlDecrease and timeFraction for TtlIncrease. Average computes (direction +
// force) / 2 and uses neither dt nor the factor.
TEST_F(NBForceAffectorTest, LinearForceAddsOrAveragesWithTheAgeFactor) {
    struct Row {
        const char* name;
        NBBaseForceAffector::ForceApplication application;
        NBAffector::AffectSpecialisation specialisation;
        Vec3 force;
        Vec3 expected; // from direction (0, 4, 0), time fraction 0.75, dt 0.5
    };
    using Application = NBBaseForceAffector::ForceApplication;
    using Special = NBAffector::AffectSpecialisation;
    // For force (2, 0, 0) and dt 0.5, plain Add gives x = 2 x 0.5 = 1. At time fraction 0.75,
    // fading gives 1 x 0.25 = 0.25 and growing gives 1 x 0.75 = 0.75. Averaging with (0, 4, 0)
    // gives (1, 2, 0), and a zero force still halves the direction to (0, 2, 0).
    const Row rows[] = {
        {"default force changes nothing", Application::Add, Special::Default, {0, 0, 0}, {0, 4, 0}},
        {"add", Application::Add, Special::Default, {2, 0, 0}, {1, 4, 0}},
        {"add, fading with age", Application::Add, Special::TtlDecrease, {2, 0, 0}, {0.25f, 4, 0}},
        {"add, growing with age", Application::Add, Special::TtlIncrease, {2, 0, 0}, {0.75f, 4, 0}},
        {"average halves at force 0", Application::Average, Special::Default, {0, 0, 0}, {0, 2, 0}},
        {"average ignores age and time", Application::Average, Special::TtlDecrease, {2, 0, 0}, {1, 2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new affector and particle for each row, since process changes the direction in place
        // and settings would otherwise carry over to the next row.
        NBLinearForceAffector* force = NBLinearForceAffector::create();
        force->setForceApplication(row.application);
        force->setAffectSpecialisation(row.specialisation);
        force->setForceVector(row.force);
        NBParticle3D particle;
        particle.direction = {0, 4, 0};
        particle.timeFraction = 0.75f;
        force->preUpdateAffector(0.5f);
        force->process(&particle, 0.5f, true);
        expectNear(particle.direction, row.expected);
    }
}

// The phase starts at 361 and is used as radians. A frame adds frequency x dt, applies the sine of
// the sum, and a sum past two pi sets the phase back to 0 for the next frame.
TEST_F(NBForceAffectorTest, TheSineForceStartsPastTwoPiAndThenRestartsItsPhase) {
    NBSineForceAffector* sine = NBSineForceAffector::create();
    sine->setForceVector({0, 1, 0});
    NBParticle3D particle;

    sine->preUpdateAffector(0.1f);
    sine->process(&particle, 0.1f, true);
    // Built in float from the same terms as the affector's own sum. Near 361 neighbouring floats
    // are about 3e-5 apart, so a sum formed in double could shift the sine by more than
    // EXPECT_FLOAT_EQ accepts.
    const float firstAngle = 361.0f + 1.0f * 0.1f;
    EXPECT_FLOAT_EQ(particle.direction.y,
                    0.1f * static_cast<float>(std::sin(static_cast<double>(firstAngle))));
    EXPECT_EQ(sine->getAngle(), 0.0f) << "the first frame restarts the phase";
    EXPECT_EQ(sine->getFrequency(), 1.0f);

    // Forces add up in direction, so it is cleared to measure the second frame alone: the phase
    // goes from 0 to 0.1 and the push is 0.1 x sin(0.1).
    particle.direction = Vec3::ZERO;
    sine->preUpdateAffector(0.1f);
    sine->process(&particle, 0.1f, false);
    EXPECT_FLOAT_EQ(particle.direction.y, 0.1f * std::sin(0.1f));
}

// A new frequency is drawn when the phase restarts, so the frame counts must be high enough to
// cause several restarts.
TEST_F(NBForceAffectorTest, TheSineForceDrawsFrequenciesOnlyFromAnOpenRange) {
    NBSineForceAffector* fixed = NBSineForceAffector::create();
    fixed->setFrequencyMin(2);
    fixed->setFrequencyMax(2);
    // A snapshot of the engine by value. Taking one number from the snapshot and one from the
    // shared engine afterwards shows whether the updates in between used up any randomness.
    std::mt19937 before = RandomHelper::getEngine();
    // At frequency 2 and step 1 the first frame passes two pi from 361, and later phases run 2, 4,
    // 6, 8, restarting at 8. Twenty frames therefore hold five restarts, each a chance for an
    // unwanted draw.
    for (int frame = 0; frame < 20; ++frame) {
        fixed->preUpdateAffector(1.0f);
    }
    EXPECT_EQ(fixed->getFrequency(), 2.0f);
    EXPECT_EQ(before(), RandomHelper::getEngine()()) << "no draw for an equal minimum and maximum";

    NBSineForceAffector* open = NBSineForceAffector::create();
    // The minimum is deliberately above the maximum: the pair must still act as the range 2 to 3.
    // Before the first restart the frequency is 2, the value given as maximum.
    open->setFrequencyMin(3);
    open->setFrequencyMax(2);
    EXPECT_EQ(open->getFrequency(), 2.0f);
    std::set<float> seen;
    // Frequencies from 2 to 3 pass two pi in three or four frames of one second, so 60 frames give
    // at least 15 draws. Asking for more than three distinct values keeps the result independent
    // of the seed in practice.
    for (int frame = 0; frame < 60; ++frame) {
        open->preUpdateAffector(1.0f);
        seen.insert(open->getFrequency());
        ASSERT_GE(open->getFrequency(), 2.0f);
        ASSERT_LE(open->getFrequency(), 3.0f);
    }
    EXPECT_GT(seen.size(), 3u) << "several frequencies drawn";
}

TEST_F(NBForceAffectorTest, ACopiedSineForceKeepsItsSettingsAndPhase) {
    NBSineForceAffector* sine = NBSineForceAffector::create();
    sine->setForceVector({1, 2, 3});
    sine->setForceApplication(NBBaseForceAffector::ForceApplication::Average);
    sine->setFrequencyMax(5);
    sine->setFrequencyMin(4);
    sine->setMass(7);
    // The first update leaves the starting phase, restarts at 0 and draws a frequency between 4
    // and 5. The second moves the phase to a quarter of that, between 1 and 1.25, so the copy has
    // a running phase to take over.
    sine->preUpdateAffector(0.25f);
    sine->preUpdateAffector(0.25f);

    NBSineForceAffector* copy = NBSineForceAffector::create();
    // Copies from the object it is called on into its argument.
    sine->copyAttributesTo(copy);
    EXPECT_EQ(copy->getForceVector(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->getForceApplication(), NBBaseForceAffector::ForceApplication::Average);
    EXPECT_EQ(copy->getFrequencyMin(), 4);
    EXPECT_EQ(copy->getFrequencyMax(), 5);
    EXPECT_EQ(copy->getFrequency(), sine->getFrequency());
    EXPECT_EQ(copy->getAngle(), sine->getAngle());
    // 361 is the phase a new affector starts with; matching it would mean source and copy were
    // both still in their initial state.
    EXPECT_NE(copy->getAngle(), 361.0f);
    EXPECT_EQ(copy->getMass(), 1.0f) << "mass is not copied";
}

TEST_F(NBForceAffectorTest, GravityPullsByBothMassesOverTheSquaredDistance) {
    NBParticleSystem3D* technique = makeTechnique();
    // The technique's velocity scale is a factor in the pull, so the affector has to be attached
    // to the technique before it processes particles.
    technique->setScaleVelocity(2);
    NBGravityAffector* gravity = NBGravityAffector::create();
    gravity->setGravity(4);
    gravity->setMass(0.5f);
    technique->addAffector(gravity);
    gravity->preUpdateAffector(0.1f);

    NBParticle3D far;
    far.position = {0, 2, 0};
    far.mass = 3;
    // Freezing does not shield a particle from gravity, unlike the vortex below.
    far.frozen = true;
    // The offset d is not normalised, so the resulting change falls with the distance, not its
    // square: at distance 2 it is 2 x 4 x 3 x 0.5 / 2 x 0.1 = 0.6.
    gravity->process(&far, 0.1f, true);
    // d = (0, -2, 0), |d|^2 = 4: f = 2 x 4 x 3 x 0.5 / 4 = 3; d x f x dt.
    expectNear(far.direction, Vec3(0, -0.6f, 0));

    // Particle and affector both sit at the default position, so the squared distance is 0 and
    // dividing by it would spoil the direction. The particle is skipped, and its direction must
    // stay exactly as it was.
    NBParticle3D onTop;
    onTop.direction = {1, 1, 1};
    gravity->process(&onTop, 0.1f, false);
    EXPECT_EQ(onTop.direction, Vec3(1, 1, 1)) << "a particle on the affector is left alone";
}

// The jet adds direction x acceleration x dt, with a default acceleration of 1: (0, 2, 0) grows by
// half to (0, 3, 0), even for a frozen particle.
TEST_F(NBForceAffectorTest, AJetStretchesTheDirectionOrStartsAParticleAtRest) {
    NBJetAffector* jet = NBJetAffector::create();
    NBParticle3D moving;
    moving.direction = {0, 2, 0};
    moving.frozen = true;
    jet->process(&moving, 0.5f, true);
    expectNear(moving.direction, Vec3(0, 3, 0));

    // A zero direction cannot be stretched, so the jet falls back on initialDirection: 4 x 1 x 0.5
    // = 2 along z.
    NBParticle3D resting;
    resting.initialDirection = {0, 0, 4};
    jet->process(&resting, 0.5f, false);
    expectNear(resting.direction, Vec3(0, 0, 2));

    // Zero acceleration must add nothing, not scale the direction down to zero.
    jet->setDynAcceleration(fixedValue(0));
    NBParticle3D still;
    still.direction = {1, 2, 3};
    jet->process(&still, 0.5f, false);
    EXPECT_EQ(still.direction, Vec3(1, 2, 3));
}

// Position turns about the affector's position, while direction, being no point in space, turns
// about the axis without that offset. Speed is in radians per second: pi x 0.5 s is a quarter
// turn.
TEST_F(NBForceAffectorTest, AVortexTurnsAboutItsAxisThroughTheAffector) {
    NBParticleSystem3D* technique = makeTechnique();
    NBVortexAffector* vortex = NBVortexAffector::create();
    vortex->setPosition({0, 0, 1});
    vortex->setRotationVector({0, 1, 0});
    vortex->setRotationSpeed(fixedValue(kPi));
    technique->addAffector(vortex);
    vortex->preUpdateAffector(0.5f);

    NBParticle3D particle;
    particle.position = {1, 5, 1};
    particle.direction = {2, 0, 0};
    // Relative to (0, 0, 1) the particle is at (1, 5, 0); the turn makes that (0, 5, -1), and
    // adding the affector's position back gives (0, 5, 0). Height along the axis is kept.
    vortex->process(&particle, 0.5f, true);
    // A quarter turn about y through (0, 0, 1): x goes to -z.
    expectNear(particle.position, Vec3(0, 5, 0));
    expectNear(particle.direction, Vec3(0, 0, -2));
    // A quaternion holds half the angle, so a turn of pi / 2 from the identity shows as the sine
    // and cosine of pi / 4.
    EXPECT_NEAR(particle.orientation.y, std::sin(kPi / 4), 1e-5f);
    EXPECT_NEAR(particle.orientation.w, std::cos(kPi / 4), 1e-5f);

    // A frozen particle is skipped for position, direction and orientation alike, hence the exact
    // comparisons.
    NBParticle3D frozen;
    frozen.position = {1, 0, 1};
    frozen.direction = {2, 0, 0};
    frozen.frozen = true;
    vortex->process(&frozen, 0.5f, false);
    EXPECT_EQ(frozen.position, Vec3(1, 0, 1));
    EXPECT_EQ(frozen.direction, Vec3(2, 0, 0));
    EXPECT_EQ(frozen.orientation, Quaternion::identity());
}

TEST_F(NBForceAffectorTest, AVortexAxisTurnsWithTheSystem) {
    NBParticleSystem3D* technique = makeTechnique();
    // A quarter turn about x takes the y axis to z.
    technique->setRotationQuat(Quaternion(Vec3(1, 0, 0), kPi / 2));
    NBVortexAffector* vortex = NBVortexAffector::create();
    // The axis is given in the system's own space. The technique's rotation carries it from y to
    // z, and a quarter turn about z takes x to y; an axis left at y would give (0, 0, -1) instead.
    vortex->setRotationVector({0, 1, 0});
    vortex->setRotationSpeed(fixedValue(kPi));
    technique->addAffector(vortex);
    vortex->preUpdateAffector(0.5f);

    NBParticle3D particle;
    particle.direction = {1, 0, 0};
    vortex->process(&particle, 0.5f, true);
    expectNear(particle.direction, Vec3(0, 1, 0));
}

// The speed is set but no axis, so the rotation vector stays zero and has no direction to turn
// about. The exact comparisons would also fail on a NaN, such as normalising a zero vector can
// produce.
TEST_F(NBForceAffectorTest, AVortexWithTheDefaultAxisChangesNothingOverFrames) {
    NBParticleSystem3D* system = loadText(fountainWith("  affector Vortex V\n  {\n   rotation_speed 3\n  }"));
    ASSERT_NE(system, nullptr);
    run(system, "T", 4);
    const ParticlePool& pool = techniqueOf(system, "T")->getParticlePool();
    ASSERT_GT(pool.getActiveDataCount(), 0u);
    for (const Particle3D* record : pool.getActiveDataList()) {
        const auto* particle = static_cast<const NBParticle3D*>(record);
        EXPECT_EQ(particle->position, Vec3::ZERO);
        EXPECT_EQ(particle->direction, Vec3::ZERO);
    }
}

TEST_F(NBForceAffectorTest, ATechniqueCopyCarriesItsForceAffectors) {
    NBParticleSystem3D* system = loadText(fountainWith(
        "  affector Jet J\n  {\n   acceleration 3\n  }\n  affector Gravity G\n  {\n   gravity 9\n  }"));
    ASSERT_NE(system, nullptr);
    // The clone must own separate affectors and separate dynamic attributes; a shared attribute
    // would let a change to one technique alter the other.
    NBParticleSystem3D* copy = techniqueOf(system, "T")->clone();
    ASSERT_NE(copy, nullptr);
    auto* jet = dynamic_cast<NBJetAffector*>(copy->getAffector("J"));
    auto* gravity = dynamic_cast<NBGravityAffector*>(copy->getAffector("G"));
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(gravity, nullptr);
    EXPECT_NE(jet, techniqueOf(system, "T")->getAffector("J"));
    EXPECT_FLOAT_EQ(jet->getDynAcceleration()->getValue(0), 3);
    EXPECT_NE(jet->getDynAcceleration(),
              static_cast<NBJetAffector*>(techniqueOf(system, "T")->getAffector("J"))->getDynAcceleration());
    EXPECT_FLOAT_EQ(gravity->getGravity(), 9);
    // The back pointer must name the clone, because gravity takes the velocity scale from its
    // technique.
    EXPECT_EQ(gravity->getTechnique(), copy);
}

TEST_F(NBForceAffectorTest, TheForcesFixtureMakesEveryForceAndRuns) {
    NBParticleSystem3D* system = load("fx/scripts/forces.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Sparks");
    ASSERT_NE(technique, nullptr);
    // Fatal, so a missing or extra affector stops the test before the lookups by name.
    ASSERT_EQ(technique->getAffectors().size(), 5u);
    auto* gravity = dynamic_cast<NBGravityAffector*>(technique->getAffector("Ground"));
    ASSERT_NE(gravity, nullptr);
    EXPECT_FLOAT_EQ(gravity->getGravity(), 5);
    EXPECT_FLOAT_EQ(gravity->getMass(), 2);
    EXPECT_EQ(gravity->getAffectSpecialisation(), NBAffector::AffectSpecialisation::TtlIncrease);
    auto* jet = dynamic_cast<NBJetAffector*>(technique->getAffector("Push"));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->getDynAcceleration()->getType(), NBDynamicAttribute::Type::Curved);
    // Samples the curve at half its range, which shows that the control points were read and not
    // just the type.
    EXPECT_FLOAT_EQ(jet->getDynAcceleration()->getValue(0.5f), 1);
    auto* sine = dynamic_cast<NBSineForceAffector*>(technique->getAffector("Gusts"));
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->getForceVector(), Vec3(0, 0, 2));

    // Thirty frames let the five affectors act on one another's results; a division by zero or
    // runaway value in one of them would surface as a position that is not finite.
    run(system, "Sparks", 30);
    ASSERT_GT(technique->getParticlePool().getActiveDataCount(), 0u);
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        const auto* particle = static_cast<const NBParticle3D*>(record);
        ASSERT_TRUE(std::isfinite(particle->position.x) && std::isfinite(particle->position.y) &&
                    std::isfinite(particle->position.z));
    }
}

// A value that cannot be read leaves the default in place and does not stop the rest of the script
// from loading.
TEST_F(NBForceAffectorTest, BadAffectorSectionsKeepTheirDefaultsAndRun) {
    NBParticleSystem3D* system = load("fx/scripts/bad_affectors.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Broken");
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->getAffectors().size(), 4u) << "the unknown and dummy words make nothing";
    auto* wind = dynamic_cast<NBLinearForceAffector*>(technique->getAffector("Wind"));
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->getForceVector(), Vec3::ZERO);
    EXPECT_EQ(wind->getForceApplication(), NBBaseForceAffector::ForceApplication::Add);
    EXPECT_EQ(wind->getPosition(), Vec3::ZERO);
    // The exception to keeping defaults: an affector without this property is enabled, but an
    // unreadable word here switches it off.
    EXPECT_FALSE(wind->isEnabled()) << "only 'true' enables";
    auto* gusts = dynamic_cast<NBSineForceAffector*>(technique->getAffector("Gusts"));
    ASSERT_NE(gusts, nullptr);
    EXPECT_EQ(gusts->getFrequencyMin(), 1.0f);
    EXPECT_EQ(gusts->getFrequencyMax(), 1.0f);
    auto* push = dynamic_cast<NBJetAffector*>(technique->getAffector("Push"));
    ASSERT_NE(push, nullptr);
    // Push must still have an acceleration attribute, as the checks after this one read through
    // the pointer.
    ASSERT_NE(push->getDynAcceleration(), nullptr);
    // A section of an unknown kind is a fixed value, 0 without a "value".
    EXPECT_EQ(push->getDynAcceleration()->getType(), NBDynamicAttribute::Type::Fixed);
    EXPECT_FLOAT_EQ(push->getDynAcceleration()->getValue(0), 0);
    auto* swirl = dynamic_cast<NBVortexAffector*>(technique->getAffector("Swirl"));
    ASSERT_NE(swirl, nullptr);
    EXPECT_EQ(swirl->getRotationVector(), Vec3::ZERO);
    EXPECT_FLOAT_EQ(swirl->getRotationSpeed()->getValue(0), 1);

    // Loading is not enough: the surviving affectors must also get through whole frames with these
    // defaults, including a zero vortex axis and a zero acceleration.
    run(system, "Broken", 10);
    EXPECT_GT(technique->getParticlePool().getActiveDataCount(), 0u);
}

} // namespace
} // namespace tessel::test
