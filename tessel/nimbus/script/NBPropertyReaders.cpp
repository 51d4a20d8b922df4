/*
 * Gives translators free functions for matching property names and reading property values. A
 * translator typically picks a branch with is(), calls the reader for the kind it expects, and
 * passes the value on only when that reader returns true. The single-value readers use the first
 * atom, and the vector and colour readers use the whole range. The two functions that return a
 * dynamic attribute hand over a raw pointer, which the caller must take charge of.
 */
#include "nimbus/script/NBPropertyReaders.h"

#include <new>

#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBDynamicAttributeTranslator.h"
#include "nimbus/script/NBScriptTranslator.h"

namespace tessel::nbscript {

// The whole word must match exactly, letter case included; a prefix of a keyword does not count.
bool is(const std::string& name, NBScriptKeyword keyword) {
    return name == NBScriptKeywordTable[keyword];
}

// Both spellings lead to the same branch in the caller, so a script may use either one with the
// same effect.
bool is(const std::string& name, NBScriptKeyword first, NBScriptKeyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

bool readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, float* outValue) {
    // The property's own name is passed as the expected name, so this call tests the values and
    // not the name. Choosing the right property is up to the caller, through is().
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::REAL) &&
           NBScriptTranslator::getFloat(property.values.front().get(), outValue);
}

bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::BOOL) &&
           NBScriptTranslator::getBoolean(property.values.front().get(), outValue);
}

bool readString(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, std::string* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::STRING) &&
           NBScriptTranslator::getString(property.values.front().get(), outValue);
}

bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, unsigned int* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::UINT) &&
           NBScriptTranslator::getUInt(property.values.front().get(), outValue);
}

bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec3* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::VECTOR3) &&
           NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), outValue);
}

bool readColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec4* outValue) {
    // Three tests run in order: kind, exactly four values, then conversion. With "1 1 1" the
    // second one fails, and the caller's colour keeps what it held before.
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::COLOUR) &&
           property.values.size() == 4 &&
           NBScriptTranslator::getVector4(property.values.begin(), property.values.end(), outValue);
}

NBDynamicAttribute* readFixed(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property) {
    float value = 0.0f;
    // Reading comes before allocating, so a bad value returns with nothing to free.
    if (!readFloat(compiler, property, &value)) {
        return nullptr;
    }
    auto* fixed = new (std::nothrow) NBDynamicAttributeFixed();
    if (fixed) {
        fixed->setValue(value);
    }
    return fixed;
}

// The dynamic_cast gives null both when translate left no context and when the context is of
// another type. The context is cleared in either case, so a second call without a new translation
// would find nothing.
NBDynamicAttribute* takeDynamicSection(NBScriptCompiler* compiler, NBObjectAbstractNode* section) {
    NBDynamicAttributeTranslator translator;
    translator.translate(compiler, section);
    // The component owns the value from here; the node must not keep pointing at it.
    auto* attribute = dynamic_cast<NBDynamicAttribute*>(section->context);
    section->context = nullptr;
    return attribute;
}

// Callers can pass any node, null included, and test only the result; the type is checked before
// the static_cast relies on it.
const NBPropertyAbstractNode* propertyOf(const NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return nullptr;
    }
    return static_cast<const NBPropertyAbstractNode*>(node);
}

} // namespace tessel::nbscript
