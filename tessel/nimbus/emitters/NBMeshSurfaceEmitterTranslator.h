// The script properties of the "MeshSurface" emitter: the mesh name, the distribution and a scale.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBMeshSurfaceEmitterTranslator : public NBScriptTranslator {
public:
    ~NBMeshSurfaceEmitterTranslator() override;

    /// Applies one of the type's own properties to the emitter of the enclosing section; false when
    /// the word is not one of them or the value does not read ("vertex" is no distribution word).
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
