// The script properties of the "SineForce" affector: its frequency range, then those of every force.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBSineForceAffectorTranslator : public NBScriptTranslator {
public:
    ~NBSineForceAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
