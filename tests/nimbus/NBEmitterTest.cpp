// The emitter base: its defaults, the particles it asks for (rate with carried fraction, forced
// emission, duration and repeat delay), how it starts each particle, what it emits by name, its copies,
// and bad values filled in code.
#include "nimbus/core/NBEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "NimbusTestSupport.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Fixture for emitters driven by hand: the tests call the emitter's methods directly instead of
// stepping a running system, so the delta they pass in is the only time that goes by.
class NBEmitterTest : public NimbusTest {
protected:
    /// Counts asked in each of `frames` frames of `delta` seconds.
    static std::vector<unsigned int> requests(NBEmitter* emitter, float delta, int frames) {
        // The calls are not independent: calculateRequestedParticles moves the carried fraction
        // and the duration countdown on. The list therefore shows consecutive frames, and a second
        // call of this helper on the same emitter goes on where the first one stopped.
        std::vector<unsigned int> counts;
        for (int i = 0; i < frames; ++i) {
            counts.push_back(emitter->calculateRequestedParticles(delta));
        }
        return counts;
    }
};

// Reads a fixed attribute at time 0 and checks its kind as well, so a random attribute that
// happens to yield the expected number does not pass. Non-fatal checks are used because gtest's
// ASSERT macros need a function that returns void.
float fixedOf(NBDynamicAttribute* attribute) {
    EXPECT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->getType(), NBDynamicAttribute::Type::Fixed);
    return attribute ? attribute->getValue(0.0f) : -1.0f;
}

TEST_F(NBEmitterTest, ANewEmitterHasTheDefaults) {
    TestPointEmitter* emitter = TestPointEmitter::create();
    EXPECT_EQ(fixedOf(emitter->getDynAngle()), 20.0f);
    EXPECT_EQ(fixedOf(emitter->getDynEmissionRate()), 10.0f);
    EXPECT_EQ(fixedOf(emitter->getDynTotalTimeToLive()), 3.0f);
    EXPECT_EQ(fixedOf(emitter->getDynParticleMass()), 1.0f);
    EXPECT_EQ(fixedOf(emitter->getDynVelocity()), 100.0f);
    // These six exist from the start as fixed zeros. A duration of 0 therefore means no limit and
    // a size of 0 means not set, and neither is expressed by a null pointer.
    for (NBDynamicAttribute* zero :
         {emitter->getDynDuration(), emitter->getDynRepeatDelay(), emitter->getDynParticleAllDimensions(),
          emitter->getDynParticleWidth(), emitter->getDynParticleHeight(), emitter->getDynParticleDepth()}) {
        EXPECT_EQ(fixedOf(zero), 0.0f);
    }
    EXPECT_EQ(emitter->getParticleDirection(), (Vec3{0, 1, 0}));
    EXPECT_EQ(emitter->getEmitterScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(emitter->getEmitsType(), NBParticle3D::ParticleType::Visual);
    EXPECT_EQ(emitter->getEmitsEntityPtr(), nullptr);
    EXPECT_TRUE(emitter->isEnabled());
    EXPECT_FALSE(emitter->isEmitterDone());
    EXPECT_TRUE(emitter->getEmitterType().empty());
}

TEST_F(NBEmitterTest, ARateCarriesItsFractionFromFrameToFrame) {
    TestPointEmitter* emitter = TestPointEmitter::create();
    // The default rate of 10 times 0.05 s is half a particle: nothing is asked for and 0.5 is
    // carried. The next frame adds another 0.5, which makes one whole particle and empties the
    // remainder.
    EXPECT_EQ(emitter->calculateRequestedParticles(0.05f), 0u);
    EXPECT_FLOAT_EQ(emitter->getRemainder(), 0.5f);
    EXPECT_EQ(emitter->calculateRequestedParticles(0.05f), 1u);
    // 0.05 has no exact float form, so the emptied remainder is compared with a tolerance.
    EXPECT_NEAR(emitter->getRemainder(), 0.0f, 1e-6f);
    // Starts at 1 for the particle of the two frames above. With the 18 frames that follow, 20
    // frames of 0.05 s make exactly one second.
    unsigned int total = 1;
    for (unsigned int count : requests(emitter, 0.05f, 18)) {
        total += count;
    }
    EXPECT_EQ(total, 10u) << "10 per second";

    // Without a rate nothing is emitted.
    emitter->setDynEmissionRate(nullptr);
    EXPECT_EQ(requests(emitter, 1.0f, 3), (std::vector<unsigned int>{0, 0, 0}));
}

TEST_F(NBEmitterTest, AForcedEmissionEmitsAWholeRateOnceAfterEachStart) {
    TestPointEmitter* emitter = TestPointEmitter::create();
    // At this rate a frame of 0.1 s would normally be worth 2.5 particles. A forced emission
    // ignores the delta and asks for all 25 in the first frame, then for nothing.
    emitter->setDynEmissionRate(fixedValue(25.0f));
    emitter->setForceEmission(true);
    EXPECT_EQ(requests(emitter, 0.1f, 3), (std::vector<unsigned int>{25, 0, 0}));
    // The 25 particles are taken off a remainder that no elapsed time had filled, and the silent
    // frames do not pay it back.
    EXPECT_FLOAT_EQ(emitter->getRemainder(), -25.0f);
    // A start arms the forced emission again; without this call the next two frames would both ask
    // for 0.
    emitter->notifyStart();
    EXPECT_EQ(requests(emitter, 0.1f, 2), (std::vector<unsigned int>{25, 0}));
}

TEST_F(NBEmitterTest, ADurationAndARepeatDelayAlternateEmissionAndSilence) {
    TestPointEmitter* emitter = TestPointEmitter::create();
    emitter->setDynEmissionRate(fixedValue(10.0f));
    emitter->setDynDuration(fixedValue(2.0f));
    emitter->setDynRepeatDelay(fixedValue(1.0f));
    // The start loads the countdown with the full duration, which the next line reads before any
    // frame has used some of it.
    emitter->notifyStart();
    EXPECT_FLOAT_EQ(emitter->getDurationRemain(), 2.0f);
    // Frames of 0.25 s: 8 frames of emission, then 4 silent ones, and again.
    const std::vector<unsigned int> counts = requests(emitter, 0.25f, 24);
    std::string pattern;
    // A frame of 0.25 s is worth 2.5 particles, so an emitting frame asks for 2 or 3 depending on
    // the carried fraction. Only zero or non-zero matters for the pattern.
    for (unsigned int count : counts) {
        pattern += count > 0 ? 'E' : '.';
    }
    // 2 s of emission are 8 frames and 1 s of delay is 4, so 24 frames show two full cycles. 0.25
    // is exact in binary, so the countdowns hit zero on the frame without rounding drift.
    EXPECT_EQ(pattern, "EEEEEEEE....EEEEEEEE....");
    EXPECT_FALSE(emitter->isEmitterDone()) << "a disabled emitter with a repeat delay is not done";

    // Without a repeat delay the emitter stays off once its duration ran out.
    TestPointEmitter* once = TestPointEmitter::create();
    // Setting the duration is enough to time it, as no notifyStart follows. Two frames of 0.25 s
    // use up the 0.5 s, and with the default repeat delay of 0 nothing switches the emitter on
    // again.
    once->setDynDuration(fixedValue(0.5f));
    requests(once, 0.25f, 2);
    EXPECT_FALSE(once->isEnabled());
    EXPECT_TRUE(once->isEmitterDone());
    EXPECT_EQ(requests(once, 0.25f, 4), (std::vector<unsigned int>{0, 0, 0, 0}));
}

TEST_F(NBEmitterTest, TheFirstEnabledStateIsTheOneAStartRestores) {
    TestPointEmitter* emitter = TestPointEmitter::create();
    // The first call fixes the state that a start goes back to. The second call changes the
    // current state alone, so notifyStart turns the emitter off again although it was enabled
    // last.
    emitter->setEnabled(false);
    emitter->setEnabled(true);
    emitter->notifyStart();
    EXPECT_FALSE(emitter->isEnabled());
}

TEST_F(NBEmitterTest, SpreadsDirectionsWithinAFixedAngleAndNotAtAllAtZero) {
    NBParticleSystem3D* technique = makeTechnique();
    TestPointEmitter* emitter = TestPointEmitter::create("spread");
    technique->addEmitter(emitter);
    // A direction of length 2 is normalised for use, while the vector as given stays readable as
    // the original direction.
    emitter->setParticleDirection({0, 0, 2});
    EXPECT_EQ(emitter->getParticleDirection(), (Vec3{0, 0, 1}));
    EXPECT_EQ(emitter->getOriginalParticleDirection(), (Vec3{0, 0, 2}));
    // Velocity scales the particle's direction. At 1 it keeps unit length, so its z is the cosine
    // of the angle to the emitter's axis; at the default of 100 the clamp below would turn almost
    // any direction into 0 degrees.
    emitter->setDynVelocity(fixedValue(1.0f));

    float widest = 0.0f;
    std::set<float> seen;
    for (int i = 0; i < 500; ++i) {
        NBParticle3D particle;
        emitter->initParticleForEmission(&particle);
        // Rounding can push z slightly past 1, where acos gives NaN, hence the clamp. The factor
        // turns radians into degrees.
        const float degrees = std::acos(std::clamp(particle.direction.z, -1.0f, 1.0f)) * 57.29578f;
        widest = std::max(widest, degrees);
        seen.insert(degrees);
    }
    EXPECT_LE(widest, 20.0f + 1e-3f);
    // With 500 draws the widest should come close to the default of 20 degrees. A spread that
    // treated the angle as a full cone width would stop at 10 and fail here.
    EXPECT_GT(widest, 18.0f) << "the fixed angle is the largest spread";
    // Many distinct angles show that the spread is drawn for each particle, and that particles are
    // not all placed on the rim of the cone.
    EXPECT_GT(seen.size(), 400u);

    // With no angle the direction must come through untouched, so exact comparison is right here.
    emitter->setDynAngle(fixedValue(0.0f));
    NBParticle3D straight;
    emitter->initParticleForEmission(&straight);
    EXPECT_EQ(straight.direction, (Vec3{0, 0, 1}));
    EXPECT_EQ(straight.initialDirection, (Vec3{0, 0, 1}));
    EXPECT_EQ(straight.initialDirectionLength, 1.0f);
}

TEST_F(NBEmitterTest, StartsAParticleWithItsValuesAtTheTechniquesClock) {
    NBParticleSystem3D* technique = makeTechnique();
    // The technique's offset is added to the emitter's own position: (10, 0, 0) plus (1, 2, 3)
    // gives the (11, 2, 3) expected below.
    technique->setPosition3D({10, 0, 0});
    TestPointEmitter* emitter = TestPointEmitter::create("values");
    technique->addEmitter(emitter);
    emitter->setPosition({1, 2, 3});
    // Without spread the particle leaves along the default direction (0, 1, 0), which makes the
    // vectors below exact.
    emitter->setDynAngle(fixedValue(0.0f));
    emitter->setDynVelocity(fixedValue(4.0f));
    emitter->setDynParticleMass(fixedValue(2.0f));
    emitter->setDynTotalTimeToLive(fixedValue(1.5f));
    emitter->setParticleColor({0.5f, 0.25f, 1.0f, 0.75f});
    emitter->setParticleTextureCoords(3);
    const Quaternion turned(Vec3::UNIT_X, 0.5f);
    emitter->setParticleOrientation(turned);

    NBParticle3D particle;
    emitter->initParticleForEmission(&particle);
    EXPECT_EQ(particle.parentEmitter, emitter);
    EXPECT_EQ(particle.position, (Vec3{11, 2, 3}));
    EXPECT_EQ(particle.initialPosition, particle.position);
    EXPECT_EQ(particle.lastPosition, particle.position);
    // The direction carries the velocity as its length, (0, 1, 0) times 4, while initialDirection
    // keeps the unscaled vector. The speed can thus be read back from the direction, as
    // calculateVelocity shows.
    EXPECT_EQ(particle.direction, (Vec3{0, 4, 0}));
    EXPECT_EQ(particle.initialDirection, (Vec3{0, 1, 0}));
    EXPECT_EQ(particle.initialVelocity, 4.0f);
    EXPECT_EQ(particle.initialScaledDirectionLength, 4.0f);
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 4.0f);
    EXPECT_EQ(particle.orientation, turned);
    EXPECT_EQ(particle.initialOrientation, turned);
    EXPECT_EQ(particle.mass, 2.0f);
    EXPECT_EQ(particle.color, (Vec4{0.5f, 0.25f, 1.0f, 0.75f}));
    EXPECT_EQ(particle.initialColor, particle.color);
    EXPECT_EQ(particle.textureCoordsCurrent, 3u);
    EXPECT_EQ(particle.timeToLive, 1.5f);
    EXPECT_EQ(particle.totalTimeToLive, 1.5f);
    EXPECT_EQ(particle.width, 50.0f) << "the technique's default size";

    // Missing values fall back: life 10, mass 1, velocity 1, no spread.
    emitter->setDynVelocity(nullptr);
    emitter->setDynParticleMass(nullptr);
    emitter->setDynTotalTimeToLive(nullptr);
    emitter->setDynAngle(nullptr);
    NBParticle3D fallback;
    emitter->initParticleForEmission(&fallback);
    EXPECT_EQ(fallback.direction, (Vec3{0, 1, 0}));
    EXPECT_EQ(fallback.mass, 1.0f);
    EXPECT_EQ(fallback.timeToLive, 10.0f);
}

TEST_F(NBEmitterTest, DrawsColoursCellsAndOrientationsFromTheirRanges) {
    // No technique is attached, so starting a particle has to work for an emitter that stands
    // alone.
    TestPointEmitter* emitter = TestPointEmitter::create();
    emitter->setParticleColorRangeStart({0, 0, 0, 1});
    emitter->setParticleColorRangeEnd({1, 1, 1, 1});
    emitter->setParticleTextureCoordsRangeStart(2);
    // The end cell belongs to the range: 2 to 5 must give four different cells. Over 400 draws,
    // missing one of them by chance is practically impossible.
    emitter->setParticleTextureCoordsRangeEnd(5);
    emitter->setParticleOrientationRangeStart(Quaternion(0, 0, 0, 1));
    emitter->setParticleOrientationRangeEnd(Quaternion(1, 0, 0, 0));
    std::set<unsigned int> cells;
    bool channelsDiffer = false;
    for (int i = 0; i < 400; ++i) {
        NBParticle3D particle;
        emitter->initParticleForEmission(&particle);
        cells.insert(particle.textureCoordsCurrent);
        for (float channel : {particle.color.x, particle.color.y, particle.color.z}) {
            EXPECT_GE(channel, 0.0f);
            // The upper end of a colour range is left out, unlike the end of the cell range. Alpha
            // has the same value at both ends and so stays exactly 1.
            EXPECT_LT(channel, 1.0f);
        }
        EXPECT_EQ(particle.color.w, 1.0f);
        channelsDiffer = channelsDiffer || particle.color.x != particle.color.y;
        // The orientation blends the ends component by component, unnormalised.
        EXPECT_NEAR(particle.orientation.x + particle.orientation.w, 1.0f, 1e-6f);
    }
    EXPECT_EQ(cells, (std::set<unsigned int>{2, 3, 4, 5}));
    EXPECT_TRUE(channelsDiffer) << "each channel draws on its own";
}

TEST_F(NBEmitterTest, SizesParticlesByTheDimensionsSetOrTheTechniquesDefaults) {
    NBParticleSystem3D* technique = makeTechnique();
    // Three different defaults, so that a mix-up of the axes shows in the first row.
    technique->setDefaultWidth(4.0f);
    technique->setDefaultHeight(5.0f);
    technique->setDefaultDepth(6.0f);
    // One combination of set dimensions, with the size expected after the scale of 2. own tells
    // whether the emitter gave the particle a size or the technique's defaults did.
    struct Row {
        const char* name;
        float all, width, height, depth; // -1: not set
        Vec3 expected;
        bool own;
    };
    const Row rows[] = {
        {"nothing set: the defaults times the scale", -1, -1, -1, -1, {8, 10, 12}, false},
        {"all dimensions", 3, -1, -1, -1, {6, 6, 6}, true},
        {"width only: the others stay", -1, 3, -1, -1, {6, 1, 1}, true},
        {"width and depth", -1, 3, -1, 2, {6, 1, 4}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new emitter, since a dimension once set would carry over into the next
        // row.
        TestPointEmitter* emitter = TestPointEmitter::create("sized");
        technique->addEmitter(emitter);
        emitter->notifyRescaled({2, 2, 2});
        if (row.all >= 0) {
            emitter->setDynParticleAllDimensions(fixedValue(row.all));
        }
        if (row.width >= 0) {
            emitter->setDynParticleWidth(fixedValue(row.width));
        }
        if (row.height >= 0) {
            emitter->setDynParticleHeight(fixedValue(row.height));
        }
        if (row.depth >= 0) {
            emitter->setDynParticleDepth(fixedValue(row.depth));
        }
        NBParticle3D particle;
        emitter->initParticleDimensions(&particle);
        EXPECT_EQ(particle.width, row.expected.x);
        // As soon as one dimension is set, the technique's defaults are out of play: with width 3
        // alone the result is (6, 1, 1), where the ones are what the new particle already held.
        EXPECT_EQ(particle.height, row.expected.y);
        EXPECT_EQ(particle.depth, row.expected.z);
        // The radius is half of the largest side after scaling: 6 for the defaults of 8, 10 and
        // 12, and 3 for a width of 6.
        EXPECT_EQ(particle.radius, 0.5f * std::max({row.expected.x, row.expected.y, row.expected.z}));
        EXPECT_EQ(particle.ownDimensions, row.own);
        technique->removeAllEmitters();
    }
}

TEST_F(NBEmitterTest, PrepareFindsWhatItEmitsByNameAndMarksIt) {
    NBParticleSystem3D* system = makeTechnique("system");
    NBParticleSystem3D* emitting = NBParticleSystem3D::create();
    emitting->setName("emitting");
    NBParticleSystem3D* target = NBParticleSystem3D::create();
    target->setName("sparks");
    system->addChild(emitting);
    system->addChild(target);
    // The search for a technique by name goes through the parent system, so the emitting technique
    // has to know its parent before prepare is called.
    emitting->setParentParticleSystem(system);

    TestPointEmitter* techniqueEmitter = TestPointEmitter::create("a");
    techniqueEmitter->setEmitsType(NBParticle3D::ParticleType::Technique);
    techniqueEmitter->setEmitsName("sparks");
    TestPointEmitter* emitterEmitter = TestPointEmitter::create("b");
    emitterEmitter->setEmitsType(NBParticle3D::ParticleType::Emitter);
    emitterEmitter->setEmitsName("c");
    TestPointEmitter* carried = TestPointEmitter::create("c");
    TestPointEmitter* nothing = TestPointEmitter::create("d");
    nothing->setEmitsType(NBParticle3D::ParticleType::Technique);
    nothing->setEmitsName("no such technique");
    for (TestPointEmitter* emitter : {techniqueEmitter, emitterEmitter, carried, nothing}) {
        emitting->addEmitter(emitter);
    }
    // A separate loop, because emitter b refers to c, which is added after it. Preparing inside
    // the first loop would make b search before c is there.
    for (TestPointEmitter* emitter : {techniqueEmitter, emitterEmitter, carried, nothing}) {
        emitter->prepare();
    }
    EXPECT_EQ(techniqueEmitter->getEmitsEntityPtr(), target);
    EXPECT_TRUE(target->isMarkedForEmission());
    EXPECT_EQ(emitterEmitter->getEmitsEntityPtr(), carried);
    EXPECT_TRUE(carried->isMarkedForEmission());
    EXPECT_EQ(nothing->getEmitsEntityPtr(), nullptr);
    // Marking is for what was found as an emission target; the technique that holds the emitters
    // stays unmarked.
    EXPECT_FALSE(emitting->isMarkedForEmission());

    techniqueEmitter->setEmitsName("other");
    EXPECT_EQ(techniqueEmitter->getEmitsEntityPtr(), nullptr) << "a new name forgets the old find";
}

TEST_F(NBEmitterTest, ACopyTakesTheSettingsAndClonesOfTheValuesButNoWorkingState) {
    NBParticleSystem3D* technique = makeTechnique();
    TestPointEmitter* source = TestPointEmitter::create("source");
    technique->addEmitter(source);
    source->setEmitsName("x");
    source->setEmitsType(NBParticle3D::ParticleType::Emitter);
    source->setPosition({1, 2, 3});
    source->setParticleDirection({1, 0, 0});
    source->setParticleColorRangeEnd({0.5f, 0.5f, 0.5f, 1});
    source->setParticleTextureCoordsRangeEnd(7);
    source->setKeepLocal(true);
    source->setForceEmission(true);
    source->setDynEmissionRate(fixedValue(33.0f));
    source->setDynDuration(fixedValue(4.0f));
    source->setDynParticleWidth(fixedValue(9.0f));
    source->notifyRescaled({3, 3, 3});
    // Uses up the source's forced emission, which leaves its remainder at -33, and takes 0.1 s off
    // its duration. If the copy took over working state, the checks at the end would see it.
    source->calculateRequestedParticles(0.1f);

    TestPointEmitter* copy = TestPointEmitter::create();
    source->copyAttributesTo(copy);
    EXPECT_EQ(copy->getName(), "source");
    EXPECT_EQ(copy->getEmitterType(), TestPointEmitter::kType);
    EXPECT_EQ(copy->getEmitsName(), "x");
    EXPECT_EQ(copy->getEmitsType(), NBParticle3D::ParticleType::Emitter);
    EXPECT_EQ(copy->getPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(copy->getParticleDirection(), (Vec3{1, 0, 0}));
    EXPECT_EQ(copy->getEmitterScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(copy->getTechnique(), technique);
    EXPECT_TRUE(copy->isKeepLocal());
    EXPECT_TRUE(copy->isForceEmission());
    EXPECT_EQ(copy->getEmitsEntityPtr(), nullptr);
    // The attributes are cloned, not shared, so changing one on the copy cannot change the source.
    // The technique pointer above is the same for both.
    EXPECT_NE(copy->getDynEmissionRate(), source->getDynEmissionRate());
    EXPECT_EQ(copy->getDynEmissionRate()->getValue(0.0f), 33.0f);
    EXPECT_EQ(copy->getDynParticleWidth()->getValue(0.0f), 9.0f);
    EXPECT_FLOAT_EQ(copy->getDurationRemain(), 4.0f) << "the duration re-timed on the copy";
    EXPECT_EQ(copy->getRemainder(), 0.0f) << "working values stay";
    // The forced emission has not happened for the copy.
    EXPECT_EQ(copy->calculateRequestedParticles(0.1f), 33u);
}

TEST_F(NBEmitterTest, BadValuesFallBackWithOneLogLineEach) {
    LogCapture capture;
    TestPointEmitter* emitter = TestPointEmitter::create("bad");
    emitter->setDynVelocity(fixedValue(std::numeric_limits<float>::quiet_NaN()));
    emitter->setDynTotalTimeToLive(fixedValue(std::numeric_limits<float>::infinity()));
    // Keeps the spread out of the way, so that the direction shows the fallback velocity exactly.
    emitter->setDynAngle(fixedValue(0.0f));
    for (int i = 0; i < 3; ++i) {
        NBParticle3D particle;
        emitter->initParticleForEmission(&particle);
        EXPECT_EQ(particle.direction, (Vec3{0, 1, 0})) << "velocity 1";
        EXPECT_EQ(particle.timeToLive, 10.0f);
    }
    std::vector<std::string> lines = capture.takeLines();
    // Three particles with two bad values each would make six lines. Two are expected, because the
    // emitter reports each kind of bad value once.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("nimbus: emitter 'bad': velocity nan"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("nimbus: emitter 'bad': life inf"), std::string::npos) << lines[1];

    struct Row {
        const char* name;
        float rate;
        float delta;
        unsigned int expected;
    };
    const Row rows[] = {
        {"negative", -50.0f, 1.0f, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0},
        {"huge", 1e30f, 1.0f, NBEmitter::kMaxRequestedParticles},
        {"infinite", std::numeric_limits<float>::infinity(), 1.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestPointEmitter* rated = TestPointEmitter::create("rated");
        rated->setDynEmissionRate(fixedValue(row.rate));
        // The parentheses matter: they build three copies of the expected count, where braces
        // would build a list of two numbers.
        EXPECT_EQ(requests(rated, row.delta, 3), (std::vector<unsigned int>(3, row.expected)));
        // takeLines also empties the capture, so each row counts just its own lines. Three frames
        // may log at most once.
        EXPECT_LE(capture.takeLines().size(), 1u);
    }
    // A negative rate does not pile up a debt: a later positive rate emits at once.
    TestPointEmitter* recovering = TestPointEmitter::create("recovering");
    recovering->setDynEmissionRate(fixedValue(-100.0f));
    // Five seconds at -100 would add up to -500 if they were carried. The remainder must not keep
    // that, or the 10 times 0.1 s below would not give its one particle.
    requests(recovering, 1.0f, 5);
    recovering->setDynEmissionRate(fixedValue(10.0f));
    EXPECT_EQ(recovering->calculateRequestedParticles(0.1f), 1u);
}

TEST_F(NBEmitterTest, KeepsParticlesLocalToItsMovement) {
    NBParticleSystem3D* technique = makeTechnique();
    TestPointEmitter* emitter = TestPointEmitter::create("local");
    technique->addEmitter(emitter);
    emitter->prepare();
    emitter->setPosition({0, 3, 0});
    // Records how far the emitter has moved since prepare saw it at the origin. makeParticleLocal
    // then shifts particles by that movement.
    emitter->postUpdateEmitter(0.1f);
    NBParticle3D particle;
    // The refused call must leave the particle where it is; otherwise the position below would be
    // moved twice and read (0, 6, 0).
    EXPECT_FALSE(emitter->makeParticleLocal(&particle));
    emitter->setKeepLocal(true);
    EXPECT_TRUE(emitter->makeParticleLocal(&particle));
    EXPECT_EQ(particle.position, (Vec3{0, 3, 0}));
    EXPECT_TRUE(emitter->makeParticleLocal(nullptr));

    // The derived position turns and scales the emitter's position with the technique.
    technique->setRotationQuat(Quaternion(Vec3::UNIT_Z, float(std::numbers::pi / 2)));
    technique->setPosition3D({5, 0, 0});
    emitter->notifyRescaled({2, 2, 2});
    const Vec3 derived = emitter->getDerivedPosition();
    // (0, 3, 0) scaled by 2 is (0, 6, 0), a quarter turn about z makes it (-6, 0, 0), and the
    // technique's position brings it to (-1, 0, 0). The tolerance absorbs the rounding of the
    // turn.
    EXPECT_NEAR(derived.x, -1.0f, 1e-4f);
    EXPECT_NEAR(derived.y, 0.0f, 1e-4f);
    emitter->setMarkedForEmission(true);
    // An emitter marked for emission is itself emitted, so its position is taken as it stands,
    // without the technique's turn, scale or offset.
    EXPECT_EQ(emitter->getDerivedPosition(), (Vec3{0, 3, 0}));
}

} // namespace
} // namespace tessel::test
