#include "nimbus/core/NBObserverManager.h"

#include <vector>

#include "nimbus/core/NBObserver.h"
#include "nimbus/observers/NBOnClearObserver.h"
#include "nimbus/observers/NBOnCollisionObserver.h"
#include "nimbus/observers/NBOnCountObserver.h"
#include "nimbus/observers/NBOnEmissionObserver.h"
#include "nimbus/observers/NBOnEventFlagObserver.h"
#include "nimbus/observers/NBOnExpireObserver.h"
#include "nimbus/observers/NBOnPositionObserver.h"
#include "nimbus/observers/NBOnQuotaObserver.h"
#include "nimbus/observers/NBOnRandomObserver.h"
#include "nimbus/observers/NBOnTimeObserver.h"
#include "nimbus/observers/NBOnVelocityObserver.h"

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
