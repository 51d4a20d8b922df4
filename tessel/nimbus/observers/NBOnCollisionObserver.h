// The observer of script type "OnCollision": holds for a particle that collided in this frame.
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnCollisionObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnCollisionObserver* create();

    ~NBOnCollisionObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;

protected:
    NBOnCollisionObserver() = default;
};

} // namespace tessel
