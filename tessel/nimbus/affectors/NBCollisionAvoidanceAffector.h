// "CollisionAvoidance": a radius for avoiding neighbours that scripts can set; particles are left as they
// are.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBCollisionAvoidanceAffector : public NBAffector {
public:
    /// Radius 100; autoreleased, null when memory runs out.
    static NBCollisionAvoidanceAffector* create();
    ~NBCollisionAvoidanceAffector() override;

    /// Changes nothing.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }

private:
    NBCollisionAvoidanceAffector() = default;

    float _radius = 100.0f;
};

} // namespace tessel
