// The script properties of the "Colour" affector: its timed colours and its operation.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBColorAffectorTranslator : public NBScriptTranslator {
public:
    ~NBColorAffectorTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
