#include "nimbus/NBEmitterManager.h"

#include <vector>

#include "nimbus/NBEmitter.h"

namespace tessel {

namespace {

// The engine's emitter types, one row per script type word (NBTypeTable::rowOf), tried in order.
std::vector<NBTypeTable<NBEmitter>::Row> engineTypes() {
    return {};
}

} // namespace

NBEmitterManager::NBEmitterManager() : _types(engineTypes()) {}

NBEmitterManager* NBEmitterManager::Instance() {
    static NBEmitterManager s_instance;
    return &s_instance;
}

NBEmitter* NBEmitterManager::createEmitter(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEmitterManager::addEmitterType(const std::string& typeWord, NBTypeTable<NBEmitter>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
