// The observer of script type "OnEmission": holds for a particle that was emitted in this frame.
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnEmissionObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnEmissionObserver* create();

    ~NBOnEmissionObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;

protected:
    NBOnEmissionObserver() = default;
};

} // namespace tessel
