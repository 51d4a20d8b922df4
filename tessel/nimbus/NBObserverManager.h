// The registry of observer type words: which class a script's type word makes. Techniques also use it to
// copy their observers (a copy is a new observer of the same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/NBTypeTable.h"

namespace tessel {

class NBObserver;

class NBObserverManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBObserverManager* Instance();

    /// A new observer of the type word (exact, case-sensitive), autoreleased; null for a word with no type.
    NBObserver* createObserver(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addObserverType(const std::string& typeWord, NBTypeTable<NBObserver>::Create create);

private:
    NBObserverManager();

    NBTypeTable<NBObserver> _types;
};

} // namespace tessel
