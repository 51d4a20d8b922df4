// The registry of observer type words: which class a script's type word makes and which translator reads
// that type's own properties. Techniques also use it to copy their observers (a copy is a new observer of the
// same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"
#include "nimbus/observers/NBOnClearObserverTranslator.h"
#include "nimbus/observers/NBOnCollisionObserverTranslator.h"
#include "nimbus/observers/NBOnCountObserverTranslator.h"
#include "nimbus/observers/NBOnEmissionObserverTranslator.h"
#include "nimbus/observers/NBOnEventFlagObserverTranslator.h"
#include "nimbus/observers/NBOnExpireObserverTranslator.h"
#include "nimbus/observers/NBOnPositionObserverTranslator.h"
#include "nimbus/observers/NBOnQuotaObserverTranslator.h"
#include "nimbus/observers/NBOnRandomObserverTranslator.h"
#include "nimbus/observers/NBOnTimeObserverTranslator.h"
#include "nimbus/observers/NBOnVelocityObserverTranslator.h"

namespace tessel {

class NBObserver;
class NBScriptTranslator;

class NBObserverManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBObserverManager* Instance();

    /// The translator of the type's own properties (owned by the manager), or null for a word with no
    /// engine type.
    NBScriptTranslator* getTranslator(const std::string& typeWord);
    /// A new observer of the type word (exact, case-sensitive), autoreleased; null for a word with no type.
    NBObserver* createObserver(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addObserverType(const std::string& typeWord, NBTypeTable<NBObserver>::Create create);

private:
    NBObserverManager();

    NBOnClearObserverTranslator _onClearTranslator;
    NBOnCollisionObserverTranslator _onCollisionTranslator;
    NBOnCountObserverTranslator _onCountTranslator;
    NBOnEmissionObserverTranslator _onEmissionTranslator;
    NBOnEventFlagObserverTranslator _onEventFlagTranslator;
    NBOnExpireObserverTranslator _onExpireTranslator;
    NBOnPositionObserverTranslator _onPositionTranslator;
    NBOnQuotaObserverTranslator _onQuotaTranslator;
    NBOnRandomObserverTranslator _onRandomTranslator;
    NBOnTimeObserverTranslator _onTimeTranslator;
    NBOnVelocityObserverTranslator _onVelocityTranslator;
    NBTypeTable<NBObserver> _types;
};

} // namespace tessel
