// "Gravity": a pull towards the affector's position, weighted by the masses of particle and affector.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBGravityAffector : public NBAffector {
public:
    /// Gravity 1; autoreleased, null when memory runs out.
    static NBGravityAffector* create();
    ~NBGravityAffector() override;

    /// Refreshes the derived position the particles are pulled to.
    void preUpdateAffector(float deltaTime) override;
    /// direction += d x scaleVelocity x gravity x both masses / |d|^2 x dt x the age factor, d running
    /// from the particle to the affector; a particle on the affector is left alone.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setGravity(float gravity) { _gravity = gravity; }
    float getGravity() const { return _gravity; }

private:
    NBGravityAffector() = default;

    float _gravity = 1.0f;
};

} // namespace tessel
