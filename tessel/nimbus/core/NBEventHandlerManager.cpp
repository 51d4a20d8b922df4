/*
 * Puts the event-handler type words behind one shared table, which starts with the engine's rows;
 * translator lookup, creation and additions go to it.
 */
#include "nimbus/core/NBEventHandlerManager.h"

#include "nimbus/core/NBEngineTypes.h"

namespace tessel {

NBEventHandlerManager::NBEventHandlerManager() : _types(engineEventHandlerTypes()) {}

NBEventHandlerManager* NBEventHandlerManager::Instance() {
    static NBEventHandlerManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBEventHandlerManager::getTranslator(const std::string& typeWord) {
    return _types.translatorOf(typeWord);
}

// NBObserver::copyAttributesTo passes this method by pointer to copyByTypeWord, so a change of
// signature reaches there too.
NBEventHandler* NBEventHandlerManager::createEventHandler(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEventHandlerManager::addEventHandlerType(const std::string& typeWord,
                                                NBTypeTable<NBEventHandler>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
