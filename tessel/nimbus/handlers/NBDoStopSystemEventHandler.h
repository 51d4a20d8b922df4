// The event handler of script type "DoStopSystem": stops the whole particle system that holds the
// technique; its particles live out their lives.
#pragma once

#include "nimbus/core/NBEventHandler.h"

namespace tessel {

class NBDoStopSystemEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoStopSystemEventHandler* create();

    ~NBDoStopSystemEventHandler() override;

    /// A technique outside a particle system is not stopped.
    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;

protected:
    NBDoStopSystemEventHandler() = default;
};

} // namespace tessel
