/*
 * Compares the alive particle count with a quota once per postUpdateObserver call and keeps the
 * answer. observe returns that stored answer whatever particle it is given, so its result is as
 * old as the latest postUpdateObserver call.
 */
#include "nimbus/observers/NBOnQuotaObserver.h"

#include <new>

#include "nimbus/core/NBParticleSystem3D.h"
#include <cstdint>

namespace tessel {

NBOnQuotaObserver* NBOnQuotaObserver::create() {
    auto* observer = new (std::nothrow) NBOnQuotaObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnQuotaObserver::~NBOnQuotaObserver() = default;

void NBOnQuotaObserver::postUpdateObserver(float) {
    // Reset before the early return, so an earlier true does not outlast the particle system.
    _quotaReached = false;
    if (_particleSystem == nullptr) {
        return;
    }
    // Summed in 64 bits: three 32-bit quotas near their top would wrap to a small number.
    int64_t quota = 0;
    if (_particleTypeToObserveSet) {
        switch (_particleTypeToObserve) {
        case NBParticle3D::ParticleType::Visual:
            quota = _particleSystem->getParticleQuota();
            break;
        case NBParticle3D::ParticleType::Technique:
            quota = _particleSystem->getEmittedTechniqueQuota();
            break;
        case NBParticle3D::ParticleType::Emitter:
            quota = _particleSystem->getEmittedEmitterQuota();
            break;
        default:
            break;
        }
    } else {
        // Casting the first operand is enough, as the additions run left to right and each is then
        // done in 64 bits.
        quota = static_cast<int64_t>(_particleSystem->getParticleQuota()) +
                _particleSystem->getEmittedTechniqueQuota() + _particleSystem->getEmittedEmitterQuota();
    }
    // Reaching the quota counts: with a quota of 100, 100 alive particles hold and 99 do not.
    _quotaReached = static_cast<int64_t>(_particleSystem->getAliveParticleCount()) >= quota;
}

bool NBOnQuotaObserver::observe(NBParticle3D*, float) {
    return _quotaReached;
}

} // namespace tessel
