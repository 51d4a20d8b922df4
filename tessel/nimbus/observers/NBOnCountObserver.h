// The observer of script type "OnCount": counts the emitted particles it observes since the start, from 1,
// and holds by its mode against the threshold.
#pragma once

#include "nimbus/core/NBObserver.h"
#include "nimbus/observers/NBComparison.h"

namespace tessel {

class NBOnCountObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnCountObserver* create();

    ~NBOnCountObserver() override;

    /// The base's, then the count back to 1.
    void notifyStart() override;
    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then threshold, count and mode.
    void copyAttributesTo(NBObserver* observer) override;

    void setCountThreshold(unsigned int threshold) { _countThreshold = threshold; }
    unsigned int getCountThreshold() const { return _countThreshold; }
    void setCompare(NBComparison compare) { _compare = compare; }
    NBComparison getCompare() const { return _compare; }
    unsigned int getCount() const { return _count; }

protected:
    NBOnCountObserver() = default;

    unsigned int _count = 1;
    unsigned int _countThreshold = 0;
    NBComparison _compare = NBComparison::LessThan;
};

} // namespace tessel
