/*
 * Reads the two settings of an NBPositionEmitter from a script: a position to add and the
 * random-position switch. translateChildProperty finds the emitter through the parent node's
 * context, picks the reader by property name and calls the setter only after a successful read.
 * False means that the emitter was not touched.
 */
#include "nimbus/NBPositionEmitterTranslator.h"

#include "math/Vec3.h"
#include "nimbus/NBPositionEmitter.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;

const auto& kKeywords = NBScriptKeywordTable;

// Validation has to come first: front() needs a non-empty value list, and && skips it when
// validation fails.
bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::BOOL) &&
           NBScriptTranslator::getBoolean(property.values.front().get(), outValue);
}

bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec3* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name, Kind::VECTOR3) &&
           NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), outValue);
}

} // namespace

NBPositionEmitterTranslator::~NBPositionEmitterTranslator() = default;

bool NBPositionEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* emitter = dynamic_cast<NBPositionEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    // This unchecked cast is valid only because the node type was tested for PROPERTY above.
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    if (name == kKeywords[Keyword::AddPosition]) {
        Vec3 position;
        if (!readVector3(compiler, property, &position)) {
            return false;
        }
        // Runs once per property, so a script that repeats the line with two vectors makes two
        // addPosition calls.
        emitter->addPosition(position);
        return true;
    }
    if (name == kKeywords[Keyword::RandomPosition]) {
        bool value = false;
        if (!readBool(compiler, property, &value)) {
            return false;
        }
        emitter->setRandomPosition(value);
        return true;
    }
    return false;
}

} // namespace tessel
