// A "technique" object of a material script: its "pass" objects write into the material.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBMaterialTechniqueTranslator : public NBScriptTranslator {
public:
    ~NBMaterialTechniqueTranslator() override;

    /// Takes the material from the parent's `context` into the node's, then translates each "pass"
    /// object; everything else is ignored.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
