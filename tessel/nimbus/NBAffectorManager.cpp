#include "nimbus/NBAffectorManager.h"

#include <vector>

#include "nimbus/NBAffector.h"

namespace tessel {

namespace {

// The engine's affector types, one row per script type word (NBTypeTable::rowOf), tried in order.
std::vector<NBTypeTable<NBAffector>::Row> engineTypes() {
    return {};
}

} // namespace

NBAffectorManager::NBAffectorManager() : _types(engineTypes()) {}

NBAffectorManager* NBAffectorManager::Instance() {
    static NBAffectorManager s_instance;
    return &s_instance;
}

NBAffector* NBAffectorManager::createAffector(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBAffectorManager::addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
