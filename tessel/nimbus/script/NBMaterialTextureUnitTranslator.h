// A "texture_unit" object of a material script: the texture file and its address mode.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBMaterialTextureUnitTranslator : public NBScriptTranslator {
public:
    ~NBMaterialTextureUnitTranslator() override;

    /// Applies "texture" and "tex_address_mode" to the material in the parent's `context`; anything
    /// else is ignored.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
