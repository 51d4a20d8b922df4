/*
 * Turns a script object such as 'velocity dyn_random' into a dynamic attribute. makeAttribute
 * picks the class from the object's name, then translate feeds each child property to
 * applyDynamicProperty, which checks the attribute's type before casting to the concrete class.
 * The result travels to the enclosing translator through the node's context, while _attribute only
 * remembers it for the getter. Curves need one last step after all children are read, because
 * their control points arrive one property at a time.
 */
#include "nimbus/script/NBDynamicAttributeTranslator.h"

#include <new>

#include "math/Vec2.h"
#include "nimbus/core/NBDynamicAttributeCurved.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBDynamicAttributeOscillate.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;
using Type = NBDynamicAttribute::Type;

const auto& kDynamicKeywords = NBScriptKeywordTable;

// Matches the kind word exactly, including case. Both curve words make the same class and differ
// only in the interpolation passed to the constructor. A word that matches nothing falls through
// to the fixed kind, so null means only that the allocation failed.
NBDynamicAttribute* makeAttribute(const std::string& kindWord) {
    if (kindWord == kDynamicKeywords[Keyword::DynRandom]) {
        return new (std::nothrow) NBDynamicAttributeRandom();
    }
    if (kindWord == kDynamicKeywords[Keyword::DynCurvedLinear]) {
        return new (std::nothrow)
            NBDynamicAttributeCurved(NBDynamicAttributeCurved::InterpolationType::Linear);
    }
    if (kindWord == kDynamicKeywords[Keyword::DynCurvedSpline]) {
        return new (std::nothrow)
            NBDynamicAttributeCurved(NBDynamicAttributeCurved::InterpolationType::Spline);
    }
    if (kindWord == kDynamicKeywords[Keyword::DynOscillate]) {
        return new (std::nothrow) NBDynamicAttributeOscillate();
    }
    return new (std::nothrow) NBDynamicAttributeFixed();
}

/// False when the property is none of the words; a known word of another kind, or a value that does
/// not read, is taken and changes nothing.
bool applyDynamicProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                          NBDynamicAttribute* attribute) {
    const std::string& name = property.name;
    const Type type = attribute->getType();
    float real = 0;
    // The type test comes first because it makes the static_cast valid. With 'min' 2 and 'max' 5
    // in a dyn_random object, two calls set the two bounds separately; the same words in an
    // oscillating value are taken without being read.
    if (name == kDynamicKeywords[Keyword::Min] || name == kDynamicKeywords[Keyword::Max]) {
        if (type == Type::Random && readFloat(compiler, property, &real)) {
            auto* random = static_cast<NBDynamicAttributeRandom*>(attribute);
            if (name == kDynamicKeywords[Keyword::Min]) {
                random->setMin(real);
            } else {
                random->setMax(real);
            }
        }
        return true;
    }
    // Each such property adds one point, its two numbers being x and y, so a curve with four
    // points needs four of these properties. The type test runs first, so under any other kind the
    // values are not even validated.
    if (name == kDynamicKeywords[Keyword::ControlPoint]) {
        Vec2 point;
        if (type == Type::Curved &&
            NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::VECTOR2) &&
            NBScriptTranslator::getVector2(property.values.begin(), property.values.end(), &point)) {
            static_cast<NBDynamicAttributeCurved*>(attribute)->addControlPoint(point.x, point.y);
        }
        return true;
    }
    // Null for every kind but the oscillating one. The branches below test it before reading, so
    // their words are still recognised under another kind but have no effect there.
    auto* oscillate =
        type == Type::Oscillate ? static_cast<NBDynamicAttributeOscillate*>(attribute) : nullptr;
    if (name == kDynamicKeywords[Keyword::OscillateFrequency]) {
        if (oscillate && readFloat(compiler, property, &real)) {
            oscillate->setFrequency(real);
        }
    } else if (name == kDynamicKeywords[Keyword::OscillatePhase]) {
        if (oscillate && readFloat(compiler, property, &real)) {
            oscillate->setPhase(real);
        }
    } else if (name == kDynamicKeywords[Keyword::OscillateBase]) {
        if (oscillate && readFloat(compiler, property, &real)) {
            oscillate->setBase(real);
        }
    } else if (name == kDynamicKeywords[Keyword::OscillateAmplitude]) {
        if (oscillate && readFloat(compiler, property, &real)) {
            oscillate->setAmplitude(real);
        }
    } else if (name == kDynamicKeywords[Keyword::OscillateType]) {
        std::string word;
        if (oscillate && NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::STRING) &&
            NBScriptTranslator::getString(property.values.front().get(), &word)) {
            // Only these two words change the wave; any other string keeps the oscillation type
            // the attribute already has, and the property still counts as recognised.
            if (word == kDynamicKeywords[Keyword::Sine]) {
                oscillate->setOscillationType(NBDynamicAttributeOscillate::OscillationType::Sine);
            } else if (word == kDynamicKeywords[Keyword::Square]) {
                oscillate->setOscillationType(NBDynamicAttributeOscillate::OscillationType::Square);
            }
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

NBDynamicAttributeTranslator::~NBDynamicAttributeTranslator() = default;

void NBDynamicAttributeTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // Cleared first so that a node that is not an object leaves getDynamicAttribute returning null
    // instead of the value from an earlier call.
    _attribute = nullptr;
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    NBDynamicAttribute* attribute = makeAttribute(object->name);
    _attribute = attribute;
    // Stored before the null check, so after a failed allocation the caller finds null in the
    // context rather than whatever was there before.
    object->context = attribute;
    if (attribute == nullptr) {
        return;
    }
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            processNode(compiler, child.get());
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            if (!applyDynamicProperty(compiler, static_cast<const NBPropertyAbstractNode&>(*child),
                                      attribute)) {
                reportUnrecognisedProperty(compiler, child.get());
            }
        } else {
            reportUnexpectedNode(compiler, child.get());
        }
    }
    // A curve is read only after its points are sorted and, for a spline, the spline is built.
    if (attribute->getType() == Type::Curved) {
        static_cast<NBDynamicAttributeCurved*>(attribute)->processControlPoints();
    }
}

} // namespace tessel
