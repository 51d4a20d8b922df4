/*
 * Answers for observer type words from one table, built with the engine's rows when Instance() is
 * first called; types added later join that same table, so createObserver serves them in the same
 * way.
 */
#include "nimbus/core/NBObserverManager.h"

#include "nimbus/core/NBEngineTypes.h"

namespace tessel {

NBObserverManager::NBObserverManager() : _types(engineObserverTypes()) {}

NBObserverManager* NBObserverManager::Instance() {
    static NBObserverManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBObserverManager::getTranslator(const std::string& typeWord) {
    return _types.translatorOf(typeWord);
}

NBObserver* NBObserverManager::createObserver(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBObserverManager::addObserverType(const std::string& typeWord, NBTypeTable<NBObserver>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
