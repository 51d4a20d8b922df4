/*
 * Compares a particle's speed with a threshold that grows with the system's velocity scale.
 * Without a particle there is nothing to measure and the test fails.
 */
#include "nimbus/observers/NBOnVelocityObserver.h"

#include <new>

#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBOnVelocityObserver* NBOnVelocityObserver::create() {
    auto* observer = new (std::nothrow) NBOnVelocityObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnVelocityObserver::~NBOnVelocityObserver() = default;

bool NBOnVelocityObserver::observe(NBParticle3D* particle, float) {
    if (particle == nullptr) {
        return false;
    }
    const float scale = _particleSystem != nullptr ? _particleSystem->getScaleVelocity() : 1.0f;
    // Scaling the threshold keeps it in step with a scaled effect: 100 at a velocity scale of 2
    // compares against 200. Without a system the scale is 1.
    return nbCompareReal(_compare, particle->calculateVelocity(), scale * _threshold);
}

void NBOnVelocityObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnVelocityObserver*>(observer)) {
        target->_threshold = _threshold;
        target->_compare = _compare;
    }
}

} // namespace tessel
