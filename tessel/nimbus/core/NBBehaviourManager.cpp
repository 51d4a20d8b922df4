/*
 * Answers behaviour lookups by type word from a table filled with the engine's types when the
 * single manager is constructed, at the first Instance call.
 */
#include "nimbus/core/NBBehaviourManager.h"

#include "nimbus/core/NBEngineTypes.h"

namespace tessel {

NBBehaviourManager::NBBehaviourManager() : _types(engineBehaviourTypes()) {}

NBBehaviourManager* NBBehaviourManager::Instance() {
    static NBBehaviourManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBBehaviourManager::getTranslator(const std::string& typeWord) {
    return _types.translatorOf(typeWord);
}

NBBehaviour* NBBehaviourManager::createBehaviour(const std::string& typeWord) const {
    return _types.create(typeWord);
}

} // namespace tessel
