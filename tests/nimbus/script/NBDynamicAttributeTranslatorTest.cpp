/*
 * Checks how dyn_ sections become dynamic attribute objects and how such an object is handed to
 * its user. The table test places each section as the velocity of a Point emitter and inspects
 * what the emitter ends up holding. A second test calls the translator directly on a compiled node
 * to pin down the reference count, and the last runs an emitter whose values mix the different
 * kinds.
 */
#include "nimbus/script/NBDynamicAttributeTranslator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NimbusScriptSupport.h"
#include "ScriptTestSupport.h"
#include "nimbus/core/NBDynamicAttributeCurved.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBDynamicAttributeOscillate.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"
#include "nimbus/script/NBScriptCompiler.h"

namespace tessel::test {
namespace {

using NBDynamicAttributeTranslatorTest = NimbusScriptTest;
using Type = NBDynamicAttribute::Type;

TEST_F(NBDynamicAttributeTranslatorTest, MakesEachKindWithItsOwnPropertiesOnly) {
    // The section begins with the kind word and closes its own brace. The loop compares the type
    // before calling the check, and the static casts in the checks depend on that.
    struct Row {
        const char* name;
        const char* section;
        Type type;
        std::function<void(NBDynamicAttribute*)> check;
    };
    const Row rows[] = {
        {"random ignores a control point", "dyn_random\n {\n min 1\n max 2\n control_point 0 1\n }",
         Type::Random,
         [](NBDynamicAttribute* a) {
             auto* random = static_cast<NBDynamicAttributeRandom*>(a);
             // The control_point line belongs to the curved kind. It must neither change the kind
             // nor disturb the two bounds.
             EXPECT_FLOAT_EQ(random->getMin(), 1);
             EXPECT_FLOAT_EQ(random->getMax(), 2);
         }},
        {"spline through two points", "dyn_curved_spline\n {\n control_point 0 1\n control_point 1 0\n }",
         Type::Curved,
         [](NBDynamicAttribute* a) {
             auto* curve = static_cast<NBDynamicAttributeCurved*>(a);
             EXPECT_EQ(curve->getInterpolationType(), NBDynamicAttributeCurved::InterpolationType::Spline);
             ASSERT_EQ(curve->getControlPoints().size(), 2u);
             // The spline is compared within a tolerance, as its end values come out of curve
             // arithmetic.
             EXPECT_NEAR(curve->getValue(0), 1, 1e-5f);
             EXPECT_NEAR(curve->getValue(1), 0, 1e-5f);
         }},
        {"linear through two points", "dyn_curved_linear\n {\n control_point 1 0\n control_point 0 1\n }",
         Type::Curved,
         [](NBDynamicAttribute* a) {
             auto* curve = static_cast<NBDynamicAttributeCurved*>(a);
             EXPECT_EQ(curve->getInterpolationType(), NBDynamicAttributeCurved::InterpolationType::Linear);
             EXPECT_FLOAT_EQ(curve->getValue(0), 1);
             // The points are written in reverse order, yet the curve runs from 1 at time 0 to 0
             // at time 1. At 0.25 that gives 1 - 0.25 = 0.75, so script order does not matter.
             EXPECT_FLOAT_EQ(curve->getValue(0.25f), 0.75f);
             EXPECT_FLOAT_EQ(curve->getValue(1), 0);
         }},
        {"control points of the wrong count",
         "dyn_curved_linear\n {\n control_point 0.5\n control_point 0 1 2\n control_point x 1\n }",
         Type::Curved,
         [](NBDynamicAttribute* a) {
             // One number, three numbers and an unreadable number are each dropped. The curve is
             // still made, and without points it evaluates to 0.
             EXPECT_TRUE(static_cast<NBDynamicAttributeCurved*>(a)->getControlPoints().empty());
             EXPECT_FLOAT_EQ(a->getValue(0.5f), 0);
         }},
        {"one control point", "dyn_curved_spline\n {\n control_point 0.5 3\n }", Type::Curved,
         [](NBDynamicAttribute* a) {
             // A single point makes a constant. Its value 3 holds both before and after its own
             // time of 0.5.
             EXPECT_FLOAT_EQ(a->getValue(0), 3);
             EXPECT_FLOAT_EQ(a->getValue(2), 3);
         }},
        {"oscillation",
         "dyn_oscillate\n {\n oscillate_type square\n oscillate_frequency 2\n oscillate_phase 0.5\n"
         " oscillate_base 3\n oscillate_amplitude 4\n min 9\n }",
         Type::Oscillate,
         [](NBDynamicAttribute* a) {
             // The section ends with a min line, which is no property of an oscillation and must
             // leave these five values alone.
             auto* wave = static_cast<NBDynamicAttributeOscillate*>(a);
             EXPECT_EQ(wave->getOscillationType(), NBDynamicAttributeOscillate::OscillationType::Square);
             EXPECT_FLOAT_EQ(wave->getFrequency(), 2);
             EXPECT_FLOAT_EQ(wave->getPhase(), 0.5f);
             EXPECT_FLOAT_EQ(wave->getBase(), 3);
             EXPECT_FLOAT_EQ(wave->getAmplitude(), 4);
         }},
        {"an unknown oscillation keeps the sine", "dyn_oscillate\n {\n oscillate_type triangle\n }",
         Type::Oscillate,
         [](NBDynamicAttribute* a) {
             EXPECT_EQ(static_cast<NBDynamicAttributeOscillate*>(a)->getOscillationType(),
                       NBDynamicAttributeOscillate::OscillationType::Sine);
         }},
        {"an unknown kind is a fixed 0", "dyn_fixed\n {\n min 4\n oscillate_base 2\n }", Type::Fixed,
         [](NBDynamicAttribute* a) { EXPECT_FLOAT_EQ(a->getValue(0), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Velocity is a useful carrier because a Point emitter without a readable velocity gives
        // 100. The 0 expected for the unknown kind therefore shows that an attribute was made and
        // applied, not that the default stayed.
        NBParticleSystem3D* system =
            loadText(std::string("system S\n{\n technique T\n {\n emitter Point P\n {\n"
                                 " velocity ") +
                     row.section + "\n }\n }\n}\n");
        NBEmitter* emitter = firstEmitter(system);
        ASSERT_NE(emitter, nullptr);
        NBDynamicAttribute* attribute = emitter->getDynVelocity();
        ASSERT_NE(attribute, nullptr);
        ASSERT_EQ(attribute->getType(), row.type);
        row.check(attribute);
    }
}

TEST_F(NBDynamicAttributeTranslatorTest, HandsTheValueOverThroughTheNodeWithOneReference) {
    ScriptFiles files;
    NBAbstractNodeList* nodes = files.compile("velocity dyn_random\n{\n min 2\n max 2\n}\n");
    ASSERT_NE(nodes, nullptr);
    // The node is a plain pointer into the list, which keeps ownership, so the list has to outlive
    // its use here.
    NBAbstractNode* node = nodes->front().get();
    NBDynamicAttributeTranslator translator;

    translator.translate(NBScriptCompiler::Instance(), node);

    // The result travels in the node's context, where the code that asked for the translation
    // picks it up.
    auto* attribute = dynamic_cast<NBDynamicAttribute*>(node->context);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(translator.getDynamicAttribute(), attribute);
    // The translator and the node point at the same object, but there is only one reference
    // between them. Whoever takes the value from the node owes exactly one release.
    EXPECT_EQ(attribute->getReferenceCount(), 1u);
    // Equal bounds make the random value predictable.
    EXPECT_FLOAT_EQ(attribute->getValue(0), 2);
    // This test plays the receiver. It clears the context before releasing, so the node is not
    // left pointing at a released object.
    node->context = nullptr;
    attribute->release();
}

TEST_F(NBDynamicAttributeTranslatorTest, RunsAnEmitterWithEveryKindOfValue) {
    NBParticleSystem3D* system = load("fx/scripts/dynamic_attributes.nimbus");
    ASSERT_NE(system, nullptr);
    NBEmitter* emitter = firstEmitter(system);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getDynEmissionRate()->getType(), Type::Oscillate);
    EXPECT_EQ(emitter->getDynVelocity()->getType(), Type::Random);
    EXPECT_EQ(emitter->getDynParticleMass()->getType(), Type::Curved);
    EXPECT_EQ(emitter->getDynTotalTimeToLive()->getType(), Type::Curved);
    EXPECT_EQ(emitter->getDynAngle()->getType(), Type::Fixed);

    const std::vector<Emitted> emitted = run(system, "Values", 10);

    EXPECT_FALSE(emitted.empty());
    for (const Emitted& particle : emitted) {
        // The particle's velocity is carried in the length of its direction, so the random range
        // shows up as a speed between 1 and 2, with a little room for rounding.
        const float speed = particle.direction.length();
        EXPECT_GE(speed, 1.0f - 1e-5f);
        EXPECT_LE(speed, 2.0f + 1e-5f);
    }
}

} // namespace
} // namespace tessel::test
