// The script properties of the "ForceField" affector: the field's type, noise, box and swing. Values
// are stored with generation suppressed: the field is built once, at the affector's prepare.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBForceFieldAffectorTranslator : public NBScriptTranslator {
public:
    ~NBForceFieldAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
