// The registry of emitter type words: which class a script's type word makes and which translator
// reads that type's own properties. Techniques also use it to copy their emitters (a copy is a new
// emitter of the same type word, filled by copyAttributesTo). The engine's own types are its first
// rows, from the registration file above them (core/NBEngineTypes.h).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBEmitter;
class NBScriptTranslator;

class NBEmitterManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBEmitterManager* Instance();

    /// The translator of the type's own properties (not owned), or null for a word with no engine type
    /// ("Vertex" among them).
    NBScriptTranslator* getTranslator(const std::string& typeWord);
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
