// The observer of script type "OnVelocity": holds by its mode when a particle's speed passes the threshold
// scaled by the technique's velocity scale.
#pragma once

#include "nimbus/core/NBObserver.h"
#include "nimbus/observers/NBComparison.h"

namespace tessel {

class NBOnVelocityObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnVelocityObserver* create();

    ~NBOnVelocityObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then threshold and mode.
    void copyAttributesTo(NBObserver* observer) override;

    void setThreshold(float threshold) { _threshold = threshold; }
    float getThreshold() const { return _threshold; }
    void setCompare(NBComparison compare) { _compare = compare; }
    NBComparison getCompare() const { return _compare; }

protected:
    NBOnVelocityObserver() = default;

    float _threshold = 0.0f;
    NBComparison _compare = NBComparison::LessThan;
};

} // namespace tessel
