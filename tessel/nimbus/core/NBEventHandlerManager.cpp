#include "nimbus/core/NBEventHandlerManager.h"

#include <vector>

#include "nimbus/core/NBEventHandler.h"
#include "nimbus/handlers/NBDoAffectorEventHandler.h"
#include "nimbus/handlers/NBDoEnableComponentEventHandler.h"
#include "nimbus/handlers/NBDoExpireEventHandler.h"
#include "nimbus/handlers/NBDoFreezeEventHandler.h"
#include "nimbus/handlers/NBDoPlacementParticleEventHandler.h"
#include "nimbus/handlers/NBDoScaleEventHandler.h"
#include "nimbus/handlers/NBDoStopSystemEventHandler.h"

namespace tessel {

namespace {

using Table = NBTypeTable<NBEventHandler>;

// The engine's event-handler types, one row per script type word, tried in order.
std::vector<Table::Row> engineTypes() {
    return {
        Table::rowOf<NBDoAffectorEventHandler>("DoAffector"),
        Table::rowOf<NBDoEnableComponentEventHandler>("DoEnableComponent"),
        Table::rowOf<NBDoExpireEventHandler>("DoExpire"),
        Table::rowOf<NBDoFreezeEventHandler>("DoFreeze"),
        Table::rowOf<NBDoPlacementParticleEventHandler>("DoPlacementParticle"),
        Table::rowOf<NBDoScaleEventHandler>("DoScale"),
        Table::rowOf<NBDoStopSystemEventHandler>("DoStopSystem"),
    };
}

} // namespace

NBEventHandlerManager::NBEventHandlerManager() : _types(engineTypes()) {}

NBEventHandlerManager* NBEventHandlerManager::Instance() {
    static NBEventHandlerManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBEventHandlerManager::getTranslator(const std::string& typeWord) {
    struct Entry {
        const char* typeWord;
        NBScriptTranslator* translator;
    };
    const Entry entries[] = {
        {"DoAffector", &_doAffectorTranslator},
        {"DoEnableComponent", &_doEnableComponentTranslator},
        {"DoExpire", &_doExpireTranslator},
        {"DoFreeze", &_doFreezeTranslator},
        {"DoPlacementParticle", &_doPlacementParticleTranslator},
        {"DoScale", &_doScaleTranslator},
        {"DoStopSystem", &_doStopSystemTranslator},
    };
    for (const Entry& entry : entries) {
        if (typeWord == entry.typeWord) {
            return entry.translator;
        }
    }
    return nullptr;
}

NBEventHandler* NBEventHandlerManager::createEventHandler(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBEventHandlerManager::addEventHandlerType(const std::string& typeWord,
                                                NBTypeTable<NBEventHandler>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
