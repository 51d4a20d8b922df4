/*
 * Reads the affector's name and the pre-post flag into the handler that the property's parent node
 * holds as its context. Each call deals with one property, and the handler is changed only after
 * its value has been read.
 */
#include "nimbus/handlers/NBDoAffectorEventHandlerTranslator.h"

#include "nimbus/handlers/NBDoAffectorEventHandler.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

} // namespace

NBDoAffectorEventHandlerTranslator::~NBDoAffectorEventHandlerTranslator() = default;

bool NBDoAffectorEventHandlerTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* handler = dynamic_cast<NBDoAffectorEventHandler*>(node->parent->context);
    if (handler == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    // A name that reads is stored as it is; whether such an affector exists shows only when the
    // handler runs.
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::ForceAffector]) {
        std::string name;
        if (!readString(compiler, property, &name)) {
            return false;
        }
        handler->setAffectorName(name);
        return true;
    }
    bool flag = false;
    // The word is tested first, so the value is read only for pre_post. Another word and an
    // unreadable flag both end in false.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::PrePost] ||
        !readBool(compiler, property, &flag)) {
        return false;
    }
    handler->setPrePost(flag);
    return true;
}

} // namespace tessel
