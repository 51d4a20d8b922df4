// "InterParticleCollider": holds the settings of collisions between particles; it changes and flags no
// particle.
#pragma once

#include <cstdint>

#include "nimbus/affectors/NBBaseCollider.h"

namespace tessel {

class NBParticle3DInterParticleCollider : public NBBaseCollider {
public:
    enum class CollisionResponse : int32_t { AverageVelocity = 0, AngleBasedVelocity = 1 };

    /// Adjustment 1, average velocity; autoreleased, null when memory runs out.
    static NBParticle3DInterParticleCollider* create();
    ~NBParticle3DInterParticleCollider() override;

    void prepare() override;
    void unPrepare() override;
    /// Changes nothing.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setAdjustment(float adjustment) { _adjustment = adjustment; }
    float getAdjustment() const { return _adjustment; }
    void setInterParticleCollisionResponse(CollisionResponse response) { _response = response; }
    CollisionResponse getInterParticleCollisionResponse() const { return _response; }

private:
    NBParticle3DInterParticleCollider() = default;

    float _adjustment = 1.0f;
    CollisionResponse _response = CollisionResponse::AverageVelocity;
};

} // namespace tessel
