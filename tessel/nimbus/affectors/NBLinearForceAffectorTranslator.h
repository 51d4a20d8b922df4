// The "LinearForce" affector has only the properties every force has.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBLinearForceAffectorTranslator : public NBScriptTranslator {
public:
    ~NBLinearForceAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
