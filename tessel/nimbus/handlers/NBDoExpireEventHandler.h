// The event handler of script type "DoExpire": the particle's life ends, so its technique expires it in
// the next particle pass.
#pragma once

#include "nimbus/core/NBEventHandler.h"

namespace tessel {

class NBDoExpireEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoExpireEventHandler* create();

    ~NBDoExpireEventHandler() override;

    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;

protected:
    NBDoExpireEventHandler() = default;
};

} // namespace tessel
