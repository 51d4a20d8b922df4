/*
 * Turns the property nodes of a position section into calls on the emitter held by the parent
 * node's context. A value is read into a local before the emitter is touched, so a failed read
 * changes nothing.
 */
#include "nimbus/emitters/NBPositionEmitterTranslator.h"

#include "math/Vec3.h"
#include "nimbus/emitters/NBPositionEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

const auto& kPositionKeywords = NBScriptKeywordTable;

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
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    if (name == kPositionKeywords[Keyword::AddPosition]) {
        Vec3 position;
        if (!readVector3(compiler, property, &position)) {
            return false;
        }
        // Each such property appends one entry, so repeating it builds the list in script order,
        // which is also the emission order once random choice is off.
        emitter->addPosition(position);
        return true;
    }
    if (name == kPositionKeywords[Keyword::RandomPosition]) {
        bool value = false;
        if (!readBool(compiler, property, &value)) {
            return false;
        }
        // Without this property the emitter keeps its default, random entries.
        emitter->setRandomPosition(value);
        return true;
    }
    return false;
}

} // namespace tessel
