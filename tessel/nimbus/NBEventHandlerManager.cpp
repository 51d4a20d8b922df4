#include "nimbus/NBEventHandlerManager.h"

#include <vector>

#include "nimbus/NBEventHandler.h"

namespace tessel {

namespace {

// The engine's event-handler types, one row per script type word (NBTypeTable::rowOf), tried in order.
std::vector<NBTypeTable<NBEventHandler>::Row> engineTypes() {
    return {};
}

} // namespace

NBEventHandlerManager::NBEventHandlerManager() : _types(engineTypes()) {}

NBEventHandlerManager* NBEventHandlerManager::Instance() {
    static NBEventHandlerManager s_instance;
    return &s_instance;
}

NBEventHandler* NBEventHandlerManager::createEventHandler(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEventHandlerManager::addEventHandlerType(const std::string& typeWord,
                                                NBTypeTable<NBEventHandler>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
