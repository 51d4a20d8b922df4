// The base of the affectors of 3D particle systems: each affector of a system is told about each active
// particle every update, in list order. The base changes nothing.
#pragma once

#include "base/Ref.h"

namespace tessel {

class Particle3D;
class ParticleSystem3D;

class Particle3DAffector : public Ref {
public:
    /// Forgets its particle system.
    ~Particle3DAffector() override;

    /// Once per update for each active particle, after the emitter. The base does nothing.
    virtual void updateAffector(Particle3D* particle, float deltaTime);

    /// The system that holds the affector (not retained), or null.
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(ParticleSystem3D* system) { _particleSystem = system; }
    bool isEnabled() const { return _isEnabled; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }

protected:
    Particle3DAffector() = default;

    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

} // namespace tessel
