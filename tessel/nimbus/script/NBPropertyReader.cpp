/*
 * Turns the atoms of a parsed property into a typed value for a component. The readers share one
 * pattern: NBScriptTranslator first checks the property against a kind, then a getter converts the
 * atoms, and the && between them skips the getter when the check fails. readFixed builds on
 * readFloat to wrap a constant in a dynamic attribute, while takeDynamicSection gets its attribute
 * from a whole child section by running a translator over it.
 */
#include "nimbus/script/NBPropertyReader.h"

#include <new>

#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/NBDynamicAttributeFixed.h"
#include "nimbus/script/NBDynamicAttributeTranslator.h"

namespace tessel {

using Kind = NBScriptValueKind;

bool NBPropertyReader::readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 float* outValue) {
    // The check has to stay on the left: front() on an empty value list is undefined, and a
    // property without values must be turned away before it.
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::REAL) &&
           NBScriptTranslator::getFloat(property.values.front().get(), outValue);
}

bool NBPropertyReader::readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                bool* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::BOOL) &&
           NBScriptTranslator::getBoolean(property.values.front().get(), outValue);
}

bool NBPropertyReader::readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                unsigned int* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::UINT) &&
           NBScriptTranslator::getUInt(property.values.front().get(), outValue);
}

bool NBPropertyReader::readString(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                  std::string* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::STRING) &&
           NBScriptTranslator::getString(property.values.front().get(), outValue);
}

bool NBPropertyReader::readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                   Vec3* outValue) {
    // The getter takes the whole value range here, because the vector is spread over several atoms
    // instead of sitting in the first one.
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::VECTOR3) &&
           NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), outValue);
}

bool NBPropertyReader::readColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                  Vec4* outValue) {
    // The COLOUR check also accepts three channels, so "1 0.5 0" gets past it and stops at the
    // size test, before getVector4 is called.
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::COLOUR) &&
           property.values.size() == 4 &&
           NBScriptTranslator::getVector4(property.values.begin(), property.values.end(), outValue);
}

NBDynamicAttribute* NBPropertyReader::readFixed(NBScriptCompiler* compiler,
                                                const NBPropertyAbstractNode& property) {
    float value = 0.0f;
    if (!readFloat(compiler, property, &value)) {
        return nullptr;
    }
    // A failed allocation gives null just as an unreadable value does, so a caller has one null
    // case to handle but cannot tell the two apart.
    auto* fixed = new (std::nothrow) NBDynamicAttributeFixed();
    if (fixed) {
        fixed->setValue(value);
    }
    return fixed;
}

NBDynamicAttribute* NBPropertyReader::takeDynamicSection(NBScriptCompiler* compiler,
                                                         NBObjectAbstractNode* section) {
    // The translator is local and leaves its result in section->context, so translate must run
    // before the context is read. The section itself must not be null, as it is dereferenced
    // afterwards.
    NBDynamicAttributeTranslator translator;
    translator.translate(compiler, section);
    // The component owns the value from here; the node must not keep pointing at it.
    auto* attribute = dynamic_cast<NBDynamicAttribute*>(section->context);
    section->context = nullptr;
    return attribute;
}

// The type tag is what makes the static_cast below valid, and the null test comes first because
// the tag and the parent are read through the pointer.
const NBPropertyAbstractNode* NBPropertyReader::propertyOf(const NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return nullptr;
    }
    return static_cast<const NBPropertyAbstractNode*>(node);
}

} // namespace tessel
