// The registry of affector type words: which class a script's type word makes and which translator reads
// that type's own properties. Techniques also use it to copy their affectors (a copy is a new affector of the
// same type word, filled by copyAttributesTo). The engine's own types are its first rows, from the
// registration file above them (core/NBEngineTypes.h).
#pragma once

#include <string>

#include "nimbus/core/NBTypeTable.h"

namespace tessel {

class NBAffector;
class NBScriptTranslator;

class NBAffectorManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBAffectorManager* Instance();

    /// The translator of the type's own properties (not owned), or null for a word with no engine type.
    /// "Dummy01" and "Dummy02" have the translators every force and every collider fall back to, but make
    /// no affector.
    NBScriptTranslator* getTranslator(const std::string& typeWord);
    /// A new affector of the type word (exact, case-sensitive), autoreleased; null for a word with no type.
    NBAffector* createAffector(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create);

private:
    NBAffectorManager();

    NBTypeTable<NBAffector> _types;
};

} // namespace tessel
