// Chooses the translator of an object by its class word and its parent's, and runs translations of
// whole compiled files. It owns one translator of each kind; the kinds join as their families are built.
#pragma once

#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/TSNBMaterialTranslator.h"

namespace tessel {

class NBMaterialCache;

class NBTranslateManager {
public:
    /// The manager of the program, made on first use (safe against two first uses at once).
    static NBTranslateManager* Instance();

    /// The translator of an object node, by its class word and, for the words that need one, its parent
    /// object's class word; null for other nodes, other words, a wrong parent, or a kind whose
    /// translator is not part of this build yet.
    virtual NBScriptTranslator* getTranslator(const NBAbstractNode* node);

    virtual ~NBTranslateManager();

    /// Translates every top-level object of a compiled material script into a material of `cache`, in
    /// order, whatever its class word; other top-level nodes are skipped. Main thread.
    void translateMaterialSystem(NBMaterialCache* cache, const NBAbstractNodeList& nodes);

private:
    TSNBMaterialTranslator _materialTranslator;
};

} // namespace tessel
