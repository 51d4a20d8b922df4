#include "nimbus/NBObserverManager.h"

#include <vector>

#include "nimbus/NBObserver.h"
#include "nimbus/NBOnClearObserver.h"
#include "nimbus/NBOnCollisionObserver.h"
#include "nimbus/NBOnCountObserver.h"
#include "nimbus/NBOnEmissionObserver.h"
#include "nimbus/NBOnEventFlagObserver.h"
#include "nimbus/NBOnExpireObserver.h"
#include "nimbus/NBOnPositionObserver.h"
#include "nimbus/NBOnQuotaObserver.h"
#include "nimbus/NBOnRandomObserver.h"
#include "nimbus/NBOnTimeObserver.h"
#include "nimbus/NBOnVelocityObserver.h"

namespace tessel {

namespace {

using Table = NBTypeTable<NBObserver>;

// The engine's observer types, one row per script type word, tried in order.
std::vector<Table::Row> engineTypes() {
    return {
        Table::rowOf<NBOnClearObserver>("OnClear"),
        Table::rowOf<NBOnCollisionObserver>("OnCollision"),
        Table::rowOf<NBOnCountObserver>("OnCount"),
        Table::rowOf<NBOnEmissionObserver>("OnEmission"),
        Table::rowOf<NBOnEventFlagObserver>("OnEventFlag"),
        Table::rowOf<NBOnExpireObserver>("OnExpire"),
        Table::rowOf<NBOnPositionObserver>("OnPosition"),
        Table::rowOf<NBOnQuotaObserver>("OnQuota"),
        Table::rowOf<NBOnRandomObserver>("OnRandom"),
        Table::rowOf<NBOnTimeObserver>("OnTime"),
        Table::rowOf<NBOnVelocityObserver>("OnVelocity"),
    };
}

} // namespace

NBObserverManager::NBObserverManager() : _types(engineTypes()) {}

NBObserverManager* NBObserverManager::Instance() {
    static NBObserverManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBObserverManager::getTranslator(const std::string& typeWord) {
    struct Entry {
        const char* typeWord;
        NBScriptTranslator* translator;
    };
    const Entry entries[] = {
        {"OnClear", &_onClearTranslator},         {"OnCollision", &_onCollisionTranslator},
        {"OnCount", &_onCountTranslator},         {"OnEmission", &_onEmissionTranslator},
        {"OnEventFlag", &_onEventFlagTranslator}, {"OnExpire", &_onExpireTranslator},
        {"OnPosition", &_onPositionTranslator},   {"OnQuota", &_onQuotaTranslator},
        {"OnRandom", &_onRandomTranslator},       {"OnTime", &_onTimeTranslator},
        {"OnVelocity", &_onVelocityTranslator},
    };
    for (const Entry& entry : entries) {
        if (typeWord == entry.typeWord) {
            return entry.translator;
        }
    }
    return nullptr;
}

NBObserver* NBObserverManager::createObserver(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBObserverManager::addObserverType(const std::string& typeWord, NBTypeTable<NBObserver>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
