// The observer of script type "OnClear": runs its handlers, without a particle, at the end of each frame
// in which a technique that had particles has none left.
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnClearObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnClearObserver* create();

    ~NBOnClearObserver() override;

    /// The base's, then no particles seen yet.
    void notifyStart() override;
    /// Only notes that the frame had particles.
    void updateObserver(NBParticle3D* particle, float deltaTime, bool firstParticle) override;
    /// Runs the handlers when the technique was emptied; the interval gate is not consulted.
    void postUpdateObserver(float deltaTime) override;
    bool observe(NBParticle3D* particle, float deltaTime) override;

protected:
    NBOnClearObserver() = default;

    bool _hadParticles = false;
};

} // namespace tessel
