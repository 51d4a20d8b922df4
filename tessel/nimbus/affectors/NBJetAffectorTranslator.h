// The script properties of the "Jet" affector: its acceleration, as a real or a dynamic value.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBJetAffectorTranslator : public NBScriptTranslator {
public:
    ~NBJetAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
    /// Takes a dynamic-value section of the type's own; false for any other section.
    bool translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
