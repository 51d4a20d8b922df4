// A "pass" object of a material script: lighting colours, blending and depth flags, and its
// "texture_unit" objects. A later pass overrides what an earlier one set.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBMaterialPassTranslator : public NBScriptTranslator {
public:
    ~NBMaterialPassTranslator() override;

    /// Takes the material from the parent's `context` into the node's and applies the pass's
    /// properties; unknown names, values that do not validate and other objects are ignored.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
