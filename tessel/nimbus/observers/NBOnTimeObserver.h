// The observer of script type "OnTime": holds by its mode when a particle's age, or the technique's time
// since its start, passes the threshold. It is also tested once a frame while no particle is alive.
#pragma once

#include "nimbus/core/NBObserver.h"
#include "nimbus/observers/NBComparison.h"

namespace tessel {

class NBOnTimeObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnTimeObserver* create();

    ~NBOnTimeObserver() override;

    /// The base's, then with no particle alive one test without a particle.
    void preUpdateObserver(float deltaTime) override;
    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then threshold, mode and the since-start choice.
    void copyAttributesTo(NBObserver* observer) override;

    void setThreshold(float thresholdSeconds) { _threshold = thresholdSeconds; }
    float getThreshold() const { return _threshold; }
    void setCompare(NBComparison compare) { _compare = compare; }
    NBComparison getCompare() const { return _compare; }
    /// Compare the technique's time since its start instead of the particle's age.
    void setSinceStartSystem(bool sinceStart) { _sinceStartSystem = sinceStart; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }

protected:
    NBOnTimeObserver() = default;

    float _threshold = 0.0f;
    NBComparison _compare = NBComparison::GreaterThan;
    bool _sinceStartSystem = false;
};

} // namespace tessel
