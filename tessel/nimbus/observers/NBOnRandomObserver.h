// The observer of script type "OnRandom": one draw a frame, without a particle; holds when the draw in
// [0, 1) exceeds the threshold.
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnRandomObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnRandomObserver* create();

    ~NBOnRandomObserver() override;

    /// The base's, then the frame's one test.
    void preUpdateObserver(float deltaTime) override;
    /// Particles are not tested one by one.
    void updateObserver(NBParticle3D* particle, float deltaTime, bool firstParticle) override;
    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the threshold.
    void copyAttributesTo(NBObserver* observer) override;

    void setThreshold(float threshold) { _threshold = threshold; }
    float getThreshold() const { return _threshold; }

protected:
    NBOnRandomObserver() = default;

    float _threshold = 0.5f;
};

} // namespace tessel
