// The script properties of the "SphereSurface" emitter: the radius.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBSphereSurfaceEmitterTranslator : public NBScriptTranslator {
public:
    ~NBSphereSurfaceEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
