/*
 * Compares a time in seconds with the threshold, using either the particle's age or the system's
 * running time. The pre-update step adds a test with a null particle when nothing is alive.
 */
#include "nimbus/observers/NBOnTimeObserver.h"

#include <new>

#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBOnTimeObserver* NBOnTimeObserver::create() {
    auto* observer = new (std::nothrow) NBOnTimeObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnTimeObserver::~NBOnTimeObserver() = default;

void NBOnTimeObserver::preUpdateObserver(float deltaTime) {
    NBObserver::preUpdateObserver(deltaTime);
    if (_particleSystem != nullptr && _particleSystem->getAliveParticleCount() == 0) {
        // In age mode observe() returns false for this null particle, so the extra test can hold
        // only in since-start mode.
        handleObserve(nullptr, deltaTime);
    }
}

bool NBOnTimeObserver::observe(NBParticle3D* particle, float) {
    double value = 0.0;
    if (_sinceStartSystem) {
        if (_particleSystem == nullptr) {
            return false;
        }
        value = _particleSystem->getTimeElapsedSinceStart();
    } else {
        if (particle == nullptr) {
            return false;
        }
        // The age is the full lifetime less what remains: 5 s in total with 3 s left gives 2 s.
        value = particle->totalTimeToLive - particle->timeToLive;
    }
    return nbCompareReal(_compare, value, _threshold);
}

void NBOnTimeObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnTimeObserver*>(observer)) {
        target->_threshold = _threshold;
        target->_compare = _compare;
        target->_sinceStartSystem = _sinceStartSystem;
    }
}

} // namespace tessel
