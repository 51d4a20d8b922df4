// The base of the emitters of 3D particle systems: the system's one emitter is told about each active
// particle every update. The base emits and changes nothing.
#pragma once

#include "base/Ref.h"

namespace tessel {

class Particle3D;
class ParticleSystem3D;

class Particle3DEmitter : public Ref {
public:
    /// Forgets its particle system.
    ~Particle3DEmitter() override;

    /// Once per update for each active particle, before the affectors. The base does nothing.
    virtual void updateEmitter(Particle3D* particle, float deltaTime);
    /// Emits `count` particles. The base does nothing.
    virtual void emit(int count);

    /// The system that adopted the emitter (not retained), or null.
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(ParticleSystem3D* system) { _particleSystem = system; }
    bool isEnabled() const { return _isEnabled; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }

protected:
    Particle3DEmitter() = default;

    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

} // namespace tessel
