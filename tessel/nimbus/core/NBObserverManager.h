// The registry of observer type words: which class a script's type word makes and which translator reads
// that type's own properties. Techniques also use it to copy their observers (a copy is a new observer of the
// same type word, filled by copyAttributesTo). The engine's own types are its first rows, from the
// registration file above them (core/NBEngineTypes.h).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBObserver;
class NBScriptTranslator;

class NBObserverManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBObserverManager* Instance();

    /// The translator of the type's own properties (not owned), or null for a word with no engine type.
    NBScriptTranslator* getTranslator(const std::string& typeWord);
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
