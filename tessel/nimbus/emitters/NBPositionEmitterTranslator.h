// The script properties of the "Position" emitter: the listed positions and the
// random flag.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBPositionEmitterTranslator : public NBScriptTranslator {
public:
    ~NBPositionEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
