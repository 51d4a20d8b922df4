// The registry of behaviour type words: which class a script's type word makes and which translator
// reads that type's own properties. The engine's one type, "Slave", comes from the registration file
// above it (core/NBEngineTypes.h).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBBehaviour;
class NBScriptTranslator;

class NBBehaviourManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBBehaviourManager* Instance();

    /// The translator of the type's own properties (not owned), or null for a word with no type (exact,
    /// case-sensitive).
    NBScriptTranslator* getTranslator(const std::string& typeWord);
    /// A new behaviour of the type word, autoreleased; null for a word with no type.
    NBBehaviour* createBehaviour(const std::string& typeWord) const;

private:
    NBBehaviourManager();

    NBTypeTable<NBBehaviour> _types;
};

} // namespace tessel
