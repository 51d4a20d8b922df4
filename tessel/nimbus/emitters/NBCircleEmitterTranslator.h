// The script properties of the "Circle" emitter: radius, step, start angle,
// random flag and normal ("angle" itself is the spread angle every emitter has).
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBCircleEmitterTranslator : public NBScriptTranslator {
public:
    ~NBCircleEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
