// The script properties of the "Box" emitter: the box's width, height and depth.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class TSNBBoxEmitterTranslator : public NBScriptTranslator {
public:
    ~TSNBBoxEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
