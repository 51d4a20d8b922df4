/*
 * Passes lookups, creation and additions to one type table, which the constructor fills with the
 * engine's emitter rows, so those rows are in place before a caller can add its own.
 */
#include "nimbus/core/NBEmitterManager.h"

#include "nimbus/core/NBEngineTypes.h"

namespace tessel {

NBEmitterManager::NBEmitterManager() : _types(engineEmitterTypes()) {}

NBEmitterManager* NBEmitterManager::Instance() {
    static NBEmitterManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBEmitterManager::getTranslator(const std::string& typeWord) {
    return _types.translatorOf(typeWord);
}

NBEmitter* NBEmitterManager::createEmitter(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEmitterManager::addEmitterType(const std::string& typeWord, NBTypeTable<NBEmitter>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
