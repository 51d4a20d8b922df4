/*
 * Answers affector lookups by type word from one table, which starts with the engine's types and
 * can be extended through addAffectorType.
 */
#include "nimbus/core/NBAffectorManager.h"

#include "nimbus/core/NBEngineTypes.h"

namespace tessel {

NBAffectorManager::NBAffectorManager() : _types(engineAffectorTypes()) {}

NBAffectorManager* NBAffectorManager::Instance() {
    // Constructed at the first call, so the engine's type list is read then and not at program
    // start.
    static NBAffectorManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBAffectorManager::getTranslator(const std::string& typeWord) {
    return _types.translatorOf(typeWord);
}

NBAffector* NBAffectorManager::createAffector(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBAffectorManager::addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
