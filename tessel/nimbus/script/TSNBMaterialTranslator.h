// Turns each top-level object of a material script into one material of a material cache.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBMaterial;
class NBMaterialCache;

class TSNBMaterialTranslator : public NBScriptTranslator {
public:
    ~TSNBMaterialTranslator() override;

    /// Makes a material named after the object (its class word is not tested), offers it to the cache
    /// (which keeps the first of a name; a later one is still translated, then freed with the frame's
    /// pool), leaves it in the node's `context` and translates the object's "technique" objects into it.
    /// Nodes that are not objects are skipped.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

    /// The cache the next translations add to (not owned); null, as at first, for the program's own.
    void setMaterialCache(NBMaterialCache* cache) { _cache = cache; }

private:
    NBMaterial* _material = nullptr;
    NBMaterialCache* _cache = nullptr;
};

} // namespace tessel
