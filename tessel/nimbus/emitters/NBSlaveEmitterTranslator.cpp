/*
 * Passes the two master names from a slave section's property nodes to the emitter in the parent
 * node's context. The names are merely stored here; the master technique is looked up when the
 * emitter is prepared, so the script may name one that is defined later.
 */
#include "nimbus/emitters/NBSlaveEmitterTranslator.h"

#include "nimbus/emitters/NBSlaveEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

const auto& kSlaveKeywords = NBScriptKeywordTable;

} // namespace

NBSlaveEmitterTranslator::~NBSlaveEmitterTranslator() = default;

bool NBSlaveEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // The parent is tested here because its context is read right below.
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* emitter = dynamic_cast<NBSlaveEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    std::string name;
    if (property.name == kSlaveKeywords[Keyword::MasterTechniqueName]) {
        if (!readString(compiler, property, &name)) {
            return false;
        }
        emitter->setMasterTechniqueName(name);
        return true;
    }
    if (property.name == kSlaveKeywords[Keyword::MasterEmitterName]) {
        if (!readString(compiler, property, &name)) {
            return false;
        }
        // This also switches on the filter by emitter; without the property, particles of every
        // emitter in the master technique count.
        emitter->setMasterEmitterName(name);
        return true;
    }
    return false;
}

} // namespace tessel
