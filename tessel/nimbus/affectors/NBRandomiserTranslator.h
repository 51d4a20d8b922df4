// The script properties of the "Randomiser" affector: deviations, time step and what it shakes.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBRandomiserTranslator : public NBScriptTranslator {
public:
    ~NBRandomiserTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
