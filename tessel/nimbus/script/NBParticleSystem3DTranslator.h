// The outer level of a particle script: every top-level object applies its name, scale, velocity scale
// and keep-local flag to the system being loaded, and hands its techniques to their translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBParticleSystem3D;

class NBParticleSystem3DTranslator : public NBScriptTranslator {
public:
    ~NBParticleSystem3DTranslator() override;

    /// Translates one top-level object into the target system; a nameless object is skipped whole.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;
    bool isParticleSystemTranslator() const override;

    /// The system the next translate fills (not owned).
    void setParticleSystem(NBParticleSystem3D* system) { _system = system; }

private:
    NBParticleSystem3D* _system = nullptr;
};

} // namespace tessel
