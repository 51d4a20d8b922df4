// The script properties of the "Line" emitter: end, increments and deviation.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBLineEmitterTranslator : public NBScriptTranslator {
public:
    ~NBLineEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
