// The observer of script type "OnExpire": holds for a particle that expires in this frame.
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnExpireObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnExpireObserver* create();

    ~NBOnExpireObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;

protected:
    NBOnExpireObserver() = default;
};

} // namespace tessel
