// The script properties the linear and sine forces share: the force vector and its application.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBBaseForceAffectorTranslator : public NBScriptTranslator {
public:
    ~NBBaseForceAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
