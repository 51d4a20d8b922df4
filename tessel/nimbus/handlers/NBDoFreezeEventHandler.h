// The event handler of script type "DoFreeze": the particle is frozen, and its technique no longer
// moves it.
#pragma once

#include "nimbus/core/NBEventHandler.h"

namespace tessel {

class NBDoFreezeEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoFreezeEventHandler* create();

    ~NBDoFreezeEventHandler() override;

    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;

protected:
    NBDoFreezeEventHandler() = default;
};

} // namespace tessel
