// A "technique" object of a particle script: a new technique (an NBParticleSystem3D) under the system
// being loaded, with its settings; its emitters, affectors, observers, behaviours and renderer go to
// their own translators.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBParticleSystem3D;

class NBTechniqueTranslator : public NBScriptTranslator {
public:
    ~NBTechniqueTranslator() override;

    /// Creates the technique, adds it to the parent object's system (when there is one) and applies
    /// the object's properties and children. Rejected values leave the defaults.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    NBParticleSystem3D* _technique = nullptr;
};

} // namespace tessel
