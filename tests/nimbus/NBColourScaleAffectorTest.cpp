// The colour, scale and scale-velocity affectors: their tables and rates on hand-made particles, their
// script properties, and a script over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/affectors/NBColorAffector.h"
#include "nimbus/affectors/NBScaleAffector.h"
#include "nimbus/affectors/NBScaleVelocityAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel::test {
namespace {

using NBColourScaleAffectorTest = NimbusScriptTest;

void expectNear(const Vec4& actual, const Vec4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

/// A particle of life 4 with `spent` of it gone.
void age(NBParticle3D* particle, float spent) {
    // The spent share is derived from these two times: with 0.75 spent, 1 of the 4 seconds is
    // left. The particle's timeFraction is not set here, so tests of affectors that weigh by it
    // must set it themselves.
    particle->totalTimeToLive = 4;
    particle->timeToLive = 4 - 4 * spent;
}

// Between two keys the colour is a straight blend: at 0.75 between the keys 0.5 and 1 the weight
// is 0.5, which gives green 0.5. The ends differ. Past the last key the colour is held, but below
// the first key the first segment is extended without clamping. At 0.25 with keys 0.5 and 1 the
// weight is -0.5, so red runs from 1 up to 1.5.
TEST_F(NBColourScaleAffectorTest, TheColourTableIsInterpolatedByTheShareOfLife) {
    struct Row {
        const char* name;
        std::vector<std::pair<float, Vec4>> table;
        float spent;
        Vec4 expected;
    };
    // Differs from the table colours in every component, so an affector that wrote anything in the
    // empty row would be noticed.
    const Vec4 untouched(0.1f, 0.2f, 0.3f, 0.4f);
    const Row rows[] = {
        {"an empty table changes nothing", {}, 0.5f, untouched},
        {"one entry holds for the whole life", {{0.5f, {1, 0, 0, 1}}}, 0.1f, {1, 0, 0, 1}},
        {"one entry, later in life", {{0.5f, {1, 0, 0, 1}}}, 0.9f, {1, 0, 0, 1}},
        {"half-way between 0 and 1 is the mean",
         {{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 0}}},
         0.5f,
         {0.5f, 0.5f, 0, 0.5f}},
        {"past the last key is the last colour",
         {{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 0}}},
         0.75f,
         {0, 1, 0, 0}},
        {"below the first key the first segment runs back",
         {{0.5f, {1, 0, 0, 1}}, {1, {0, 0, 0, 1}}},
         0.25f,
         {1.5f, 0, 0, 1}},
        {"three keys: the segment around the share",
         {{0, {0, 0, 0, 1}}, {0.5f, {1, 0, 0, 1}}, {1, {1, 1, 0, 1}}},
         0.75f,
         {1, 0.5f, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBColorAffector* colour = NBColorAffector::create();
        for (const auto& [time, value] : row.table) {
            colour->addTimeColour(time, value);
        }
        NBParticle3D particle;
        particle.color = untouched;
        age(&particle, row.spent);
        colour->process(&particle, 0.1f, true);
        expectNear(particle.color, row.expected);
    }
}

// Several frames have passed, and the tint must still be one multiplication of the emitted colour.
// Multiplying the current colour each frame would compound: a factor of 0.5 would give 0.25 after
// two frames.
TEST_F(NBColourScaleAffectorTest, MultiplyTintsTheColourOfEmissionFromAScript) {
    NBParticleSystem3D* system = load("fx/scripts/colour_scale.nimbus");
    ASSERT_NE(system, nullptr);
    run(system, "Puffs", 4);
    const ParticlePool& pool = techniqueOf(system, "Puffs")->getParticlePool();
    ASSERT_GT(pool.getActiveDataCount(), 0u);
    for (const Particle3D* record : pool.getActiveDataList()) {
        expectNear(record->color, Vec4(0.5f, 0, 0.5f, 1));
    }
}

// Each row puts its lines into the affector block of a fresh system, so rows cannot affect one
// another. The value counts include the time: five values are a time and a full colour, four leave
// alpha at 0, and other counts add no entry. An unknown operation such as blend keeps the one set
// before it.
TEST_F(NBColourScaleAffectorTest, ReadsTheColourProperties) {
    struct Row {
        const char* name;
        const char* properties;
        std::function<void(NBColorAffector*)> check;
    };
    const Row rows[] = {
        {"the later colour of one time wins", "time_colour 0.5 1 0 0 1\n time_colour 0.5 0 1 0 1",
         [](NBColorAffector* c) {
             // Fatal, since at() throws on a missing key. Looking up 0.5 by equality works because
             // a float holds it exactly.
             ASSERT_EQ(c->getTimeColours().size(), 1u);
             EXPECT_EQ(c->getTimeColours().at(0.5f), Vec4(0, 1, 0, 1));
         }},
        {"four values give alpha 0", "colour_aff_time_colour 0.5 1 0 0",
         [](NBColorAffector* c) {
             ASSERT_EQ(c->getTimeColours().size(), 1u);
             EXPECT_EQ(c->getTimeColours().at(0.5f), Vec4(1, 0, 0, 0));
         }},
        {"three or six values are declined", "time_colour 0.5 1 0\n time_colour 0.5 1 0 0 1 1",
         [](NBColorAffector* c) { EXPECT_TRUE(c->getTimeColours().empty()); }},
        {"a value that does not read is 0", "time_colour soon 1 0 0 1",
         [](NBColorAffector* c) {
             // The word in place of the time reads as 0, so the entry is kept under key 0 and not
             // dropped.
             ASSERT_EQ(c->getTimeColours().size(), 1u);
             EXPECT_EQ(c->getTimeColours().at(0.0f), Vec4(1, 0, 0, 1));
         }},
        {"operations", "colour_operation multiply\n colour_operation blend",
         [](NBColorAffector* c) { EXPECT_EQ(c->getColourOperation(), NBColorAffector::kMultiply); }},
        {"set by default", "",
         [](NBColorAffector* c) { EXPECT_EQ(c->getColourOperation(), NBColorAffector::kSet); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system =
            loadText(tessel::joinText("system S\n{\n technique T\n {\n  affector Colour C\n  {\n   ",
                                      row.properties, "\n  }\n }\n}\n"));
        ASSERT_NE(system, nullptr);
        auto* colour = dynamic_cast<NBColorAffector*>(techniqueOf(system, "T")->getAffector("C"));
        ASSERT_NE(colour, nullptr);
        row.check(colour);
    }
}

// A rate that would bring a side to 0 or below leaves that side at its last size, so a width never
// reaches zero. Axes without a rate keep their sizes.
TEST_F(NBColourScaleAffectorTest, AShrinkingWidthKeepsItsLastSizeAtZero) {
    NBScaleAffector* scale = NBScaleAffector::create();
    scale->setXScale(fixedValue(-10));
    scale->notifyRescaled({0.5f, 1, 1});
    NBParticle3D particle;
    particle.width = 1;
    particle.height = 2;
    particle.depth = 3;

    scale->process(&particle, 0.1f, true);
    EXPECT_FLOAT_EQ(particle.width, 0.5f) << "-10 x 0.1 s x the affector's x scale 0.5";
    scale->process(&particle, 0.1f, false);
    EXPECT_FLOAT_EQ(particle.width, 0.5f) << "the width would reach 0: it stays";
    EXPECT_FLOAT_EQ(particle.height, 2);
    EXPECT_FLOAT_EQ(particle.depth, 3);
    EXPECT_TRUE(particle.ownDimensions);
    // Half the largest side, which is the depth of 3. The radius has to follow a change of size.
    EXPECT_FLOAT_EQ(particle.radius, 1.5f);
}

// When the rate for all axes is set, the rates of single axes are ignored, even if the script
// gives them too. The specialisation weighs the rate by 1 - timeFraction, so growth fades as the
// particle ages.
TEST_F(NBColourScaleAffectorTest, TheAllAxesRateWinsAndWeighsByAge) {
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique T\n {\n  affector Scale G\n  {\n   x_scale 100\n   xyz_scale 2\n"
                 "   affect_specialisation special_ttl_decrease\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* scale = dynamic_cast<NBScaleAffector*>(techniqueOf(system, "T")->getAffector("G"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isXyzScaleSet());
    NBParticle3D particle;
    particle.timeFraction = 0.75f;
    scale->process(&particle, 0.5f, true);
    // 2 x 0.5 s x (1 - 0.75) on every axis; x_scale plays no part.
    EXPECT_FLOAT_EQ(particle.width, 1.25f);
    EXPECT_FLOAT_EQ(particle.height, 1.25f);
    EXPECT_FLOAT_EQ(particle.depth, 1.25f);

    // At fraction 0 the weight is 1, so the change is -10 x 0.5 = -5. That goes far below zero,
    // and the size of 1.25 is kept.
    particle.timeFraction = 0;
    scale->setXyzScale(fixedValue(-10));
    scale->process(&particle, 0.5f, false);
    EXPECT_FLOAT_EQ(particle.width, 1.25f) << "floored at 0, which keeps the size";
}

// The target starts with its own rate for all axes, which the copy must switch off. If that flag
// survived, the copied rate for y would be ignored.
TEST_F(NBColourScaleAffectorTest, ACopiedScaleKeepsItsRatesAndFlags) {
    NBScaleAffector* scale = NBScaleAffector::create();
    scale->setYScale(fixedValue(3));
    scale->setSinceStartSystem(true);
    NBScaleAffector* copy = NBScaleAffector::create();
    copy->setXyzScale(fixedValue(9));
    scale->copyAttributesTo(copy);
    EXPECT_FALSE(copy->isXyzScaleSet()) << "the target's flags end as the source's";
    EXPECT_TRUE(copy->isSinceStartSystem());
    // The copy has its own attribute object with the same value, so changing the rate of one
    // affector cannot reach the other.
    ASSERT_NE(copy->getYScale(), scale->getYScale());
    EXPECT_FLOAT_EQ(copy->getYScale()->getValue(0), 3);
    NBParticle3D particle;
    copy->process(&particle, 1.0f, true);
    // Height grows from 1 by 3 x 1 s. With the old rate of 9 still active the width would have
    // become 10.
    EXPECT_FLOAT_EQ(particle.height, 4);
    EXPECT_FLOAT_EQ(particle.width, 1);
}

// Each call takes 5 x 0.1 = 0.5 off the speed along the heading: 1.2, 0.7, 0.2. The next step
// would give -0.3, so with the stop on it is skipped and the speed stays at 0.2; it is not set to
// zero.
TEST_F(NBColourScaleAffectorTest, ScaleVelocityStopsBeforeADirectionWouldFlip) {
    NBScaleVelocityAffector* brake = NBScaleVelocityAffector::create();
    brake->setVelocityScale(fixedValue(-5));
    brake->setStopAtFlip(true);
    NBParticle3D particle;
    particle.direction = {0, 1.2f, 0};
    const float expected[] = {0.7f, 0.2f, 0.2f, 0.2f};
    for (float speed : expected) {
        brake->process(&particle, 0.1f, false);
        EXPECT_NEAR(particle.direction.y, speed, 1e-5f);
        EXPECT_EQ(particle.direction.x, 0);
    }

    brake->setStopAtFlip(false);
    brake->process(&particle, 0.1f, false);
    EXPECT_NEAR(particle.direction.y, -0.3f, 1e-5f) << "without the stop the direction turns round";
}

// The change of speed is applied along the current direction, and a zero vector cannot be
// normalised into one. A push of 5 therefore does not start a resting particle.
TEST_F(NBColourScaleAffectorTest, ScaleVelocityLeavesAParticleAtRestAlone) {
    NBScaleVelocityAffector* push = NBScaleVelocityAffector::create();
    push->setVelocityScale(fixedValue(5));
    NBParticle3D particle;
    push->process(&particle, 0.1f, true);
    EXPECT_EQ(particle.direction, Vec3::ZERO) << "no heading: no NaN";
}

// A dyn_random value opens a nested block, and the properties after its closing brace must still
// reach the affector. That is why since_start_system and stop_at_flip follow such blocks.
TEST_F(NBColourScaleAffectorTest, ReadsTheScaleAndScaleVelocityProperties) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  affector Scale S\n  {\n   y_scale dyn_random\n   {\n    min 1\n"
        "    max 2\n   }\n   z_scale -1\n   since_start_system true\n  }\n  affector ScaleVelocity V\n  {\n"
        "   velocity_scale dyn_random\n   {\n    min 3\n    max 4\n   }\n   stop_at_flip true\n"
        "   since_start_system true\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* scale = dynamic_cast<NBScaleAffector*>(techniqueOf(system, "T")->getAffector("S"));
    auto* velocity = dynamic_cast<NBScaleVelocityAffector*>(techniqueOf(system, "T")->getAffector("V"));
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(scale->getYScale()->getType(), NBDynamicAttribute::Type::Random);
    EXPECT_FLOAT_EQ(scale->getZScale()->getValue(0), -1);
    EXPECT_TRUE(scale->isSinceStartSystem());
    // Rates for y and z alone must not switch on the mode for all axes, which would override them.
    EXPECT_FALSE(scale->isXyzScaleSet());
    EXPECT_EQ(velocity->getVelocityScale()->getType(), NBDynamicAttribute::Type::Random);
    EXPECT_TRUE(velocity->isStopAtFlip());
    EXPECT_TRUE(velocity->isSinceStartSystem());
}

// Runs the shrinking and braking rules through real frames, where each step starts from the result
// of the one before.
TEST_F(NBColourScaleAffectorTest, TheFixtureShrinksWidthAndBrakesOverFrames) {
    NBParticleSystem3D* system = load("fx/scripts/colour_scale.nimbus");
    ASSERT_NE(system, nullptr);
    run(system, "Puffs", 15);
    const ParticlePool& pool = techniqueOf(system, "Puffs")->getParticlePool();
    ASSERT_GT(pool.getActiveDataCount(), 0u);
    for (const Particle3D* record : pool.getActiveDataList()) {
        // The pool lists its particles by their base type, while width and direction are read
        // through NBParticle3D. The cast is unchecked and relies on this system's pool holding
        // that type.
        const auto* particle = static_cast<const NBParticle3D*>(record);
        ASSERT_TRUE(std::isfinite(particle->direction.y));
        EXPECT_GE(particle->direction.y, 0) << "braking never turns a puff round";
        EXPECT_LE(particle->direction.y, 2);
        // Strictly above 0, because a shrinking side keeps its last size and never becomes zero.
        EXPECT_GT(particle->width, 0);
        EXPECT_FLOAT_EQ(particle->height, 1);
    }
}

} // namespace
} // namespace tessel::test
