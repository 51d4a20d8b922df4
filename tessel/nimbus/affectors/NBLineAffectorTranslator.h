// The script properties of the "Line" affector: deviation, time step, end and drift.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBLineAffectorTranslator : public NBScriptTranslator {
public:
    ~NBLineAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
