#include "nimbus/NBObserverManager.h"

#include <vector>

#include "nimbus/NBObserver.h"

namespace tessel {

namespace {

// The engine's observer types, one row per script type word (NBTypeTable::rowOf), tried in order.
std::vector<NBTypeTable<NBObserver>::Row> engineTypes() {
    return {};
}

} // namespace

NBObserverManager::NBObserverManager() : _types(engineTypes()) {}

NBObserverManager* NBObserverManager::Instance() {
    static NBObserverManager s_instance;
    return &s_instance;
}

NBObserver* NBObserverManager::createObserver(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBObserverManager::addObserverType(const std::string& typeWord, NBTypeTable<NBObserver>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
