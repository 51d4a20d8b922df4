// The registry of event-handler type words: which class a script's type word makes and which translator
// reads that type's own properties. Observers also use it to copy their handlers (a copy is a new handler of
// the same type word, filled by copyAttributesTo). The engine's own types are its first rows, from the
// registration file above them (core/NBEngineTypes.h).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBEventHandler;
class NBScriptTranslator;

class NBEventHandlerManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBEventHandlerManager* Instance();

    /// The translator of the type's own properties (not owned), or null for a word with no engine type.
    NBScriptTranslator* getTranslator(const std::string& typeWord);
    /// A new event handler of the type word (exact, case-sensitive), autoreleased; null for a word with no
    /// type.
    NBEventHandler* createEventHandler(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addEventHandlerType(const std::string& typeWord, NBTypeTable<NBEventHandler>::Create create);

private:
    NBEventHandlerManager();

    NBTypeTable<NBEventHandler> _types;
};

} // namespace tessel
