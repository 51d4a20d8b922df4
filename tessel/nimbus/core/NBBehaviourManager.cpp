#include "nimbus/core/NBBehaviourManager.h"

#include "nimbus/behaviours/NBSlaveBehaviour.h"

namespace tessel {

namespace {

constexpr const char* kSlave = "Slave";

} // namespace

NBBehaviourManager* NBBehaviourManager::Instance() {
    static NBBehaviourManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBBehaviourManager::getTranslator(const std::string& typeWord) {
    return typeWord == kSlave ? &_slaveTranslator : nullptr;
}

NBBehaviour* NBBehaviourManager::createBehaviour(const std::string& typeWord) const {
    return typeWord == kSlave ? NBSlaveBehaviour::create() : nullptr;
}

} // namespace tessel
