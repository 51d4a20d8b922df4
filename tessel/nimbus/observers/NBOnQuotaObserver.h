// The observer of script type "OnQuota": holds for every particle of a frame when, at the end of the
// frame before, the live particles filled the quota (of the observed kind, or all quotas summed).
#pragma once

#include "nimbus/core/NBObserver.h"

namespace tessel {

class NBOnQuotaObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnQuotaObserver* create();

    ~NBOnQuotaObserver() override;

    /// Works out whether the quota is full, for the next frame.
    void postUpdateObserver(float deltaTime) override;
    bool observe(NBParticle3D* particle, float deltaTime) override;
    bool isQuotaReached() const { return _quotaReached; }

protected:
    NBOnQuotaObserver() = default;

    bool _quotaReached = false;
};

} // namespace tessel
