// The registry of emitter type words: which class a script's type word makes. Techniques also use it to
// copy their emitters (a copy is a new emitter of the same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/NBTypeTable.h"

namespace tessel {

class NBEmitter;

class NBEmitterManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBEmitterManager* Instance();

    /// A new emitter of the type word (exact, case-sensitive), autoreleased; null for a word with no type.
    NBEmitter* createEmitter(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addEmitterType(const std::string& typeWord, NBTypeTable<NBEmitter>::Create create);

private:
    NBEmitterManager();

    NBTypeTable<NBEmitter> _types;
};

} // namespace tessel
