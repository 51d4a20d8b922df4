// The script properties of the "ScaleVelocity" affector: its rate, its clock and stopping at a flip.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBScaleVelocityAffectorTranslator : public NBScriptTranslator {
public:
    ~NBScaleVelocityAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
    /// Takes a dynamic-value section of the type's own; false for any other section.
    bool translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
