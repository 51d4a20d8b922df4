/*
 * Turns a script's radius property into a setRadius call on the emitter that the property's parent
 * node holds as its context. The node's kind, the context's type, the word and the value are
 * checked in that order, and the emitter changes only when all of them pass.
 */
#include "nimbus/emitters/NBSphereSurfaceEmitterTranslator.h"

#include "nimbus/emitters/NBSphereSurfaceEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBSphereSurfaceEmitterTranslator::~NBSphereSurfaceEmitterTranslator() = default;

bool NBSphereSurfaceEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                              NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* emitter = dynamic_cast<NBSphereSurfaceEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    // The cast has no check of its own; it rests on the PROPERTY test above.
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    if (is(name, Keyword::Radius, Keyword::SphereSurfaceEmRadius)) {
        float value = 0;
        // A value that fails to read leaves the emitter's radius as it was.
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setRadius(value);
        return true;
    }
    return false;
}

} // namespace tessel
