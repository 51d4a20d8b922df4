// The registry of event-handler type words: which class a script's type word makes. Observers also use it
// to copy their handlers (a copy is a new handler of the same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/NBTypeTable.h"

namespace tessel {

class NBEventHandler;

class NBEventHandlerManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBEventHandlerManager* Instance();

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
