// The script property of the "PathFollower" affector: one point of the path per line.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBPathFollowerTranslator : public NBScriptTranslator {
public:
    ~NBPathFollowerTranslator() override;

    /// Applies one of the type's own properties to the affector of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
