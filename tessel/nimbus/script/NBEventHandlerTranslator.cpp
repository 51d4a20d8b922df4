/*
 * Builds an event handler from one parsed script block and adds it to the observer whose block
 * encloses it. The manager creates it from the object's type word, and it is then named if the
 * block has a name. Its children go to the type's translator with no callback for shared words.
 */
#include "nimbus/script/NBEventHandlerTranslator.h"

#include "nimbus/core/NBEventHandler.h"
#include "nimbus/core/NBEventHandlerManager.h"
#include "nimbus/core/NBObserver.h"

namespace tessel {

NBEventHandlerTranslator::~NBEventHandlerTranslator() = default;

void NBEventHandlerTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    NBEventHandlerManager* manager = NBEventHandlerManager::Instance();
    NBScriptTranslator* typeTranslator = nullptr;
    NBObjectAbstractNode* object = componentBlock(node, *manager, typeTranslator);
    if (object == nullptr) {
        return;
    }
    const std::string& typeWord = object->name;
    NBEventHandler* handler = manager->createEventHandler(typeWord);
    _handler = handler;
    if (handler == nullptr) {
        return;
    }
    handler->setEventHandlerType(typeWord);
    // Outside an observer (an alias), the handler joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        if (auto* observer = dynamic_cast<NBObserver*>(object->parent->context)) {
            observer->addEventHandler(handler);
        }
    }
    if (const std::string name = componentName(*object); !name.empty()) {
        handler->setName(name);
    }
    // Set before the children are translated, so that code working on them can reach the handler
    // through this node.
    object->context = handler;
    translateComponentChildren(compiler, object, typeTranslator);
}

} // namespace tessel
