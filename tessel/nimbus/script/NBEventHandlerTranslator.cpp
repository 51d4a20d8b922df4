#include "nimbus/script/NBEventHandlerTranslator.h"

#include "nimbus/NBEventHandler.h"
#include "nimbus/NBEventHandlerManager.h"
#include "nimbus/NBObserver.h"

namespace tessel {

NBEventHandlerTranslator::~NBEventHandlerTranslator() = default;

void NBEventHandlerTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    const std::string& typeWord = object->name;
    if (typeWord.empty()) {
        return;
    }
    NBEventHandlerManager* manager = NBEventHandlerManager::Instance();
    NBScriptTranslator* typeTranslator = manager->getTranslator(typeWord);
    if (typeTranslator == nullptr) {
        return;
    }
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
    if (!object->values.empty()) {
        std::string name;
        if (getString(object->values.front().get(), &name)) {
            handler->setName(name);
        }
    }
    object->context = handler;
    translateComponentChildren(compiler, object, typeTranslator);
}

} // namespace tessel
