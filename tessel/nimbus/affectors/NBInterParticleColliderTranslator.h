// The script properties of the "InterParticleCollider": adjustment and collision response.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBInterParticleColliderTranslator : public NBScriptTranslator {
public:
    ~NBInterParticleColliderTranslator() override;

    /// Applies one of the type's own properties to the collider of the enclosing section; false when
    /// the word is not one of them or the value does not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
