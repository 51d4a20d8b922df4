// The script property of the "Gravity" affector: its strength.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBGravityAffectorTranslator : public NBScriptTranslator {
public:
    ~NBGravityAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
