/*
 * Detects the change from some particles to none: updateObserver records that particles were seen,
 * and postUpdateObserver acts on that record once the alive count is zero.
 */
#include "nimbus/observers/NBOnClearObserver.h"

#include <new>

#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBOnClearObserver* NBOnClearObserver::create() {
    auto* observer = new (std::nothrow) NBOnClearObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnClearObserver::~NBOnClearObserver() = default;

void NBOnClearObserver::notifyStart() {
    NBObserver::notifyStart();
    _hadParticles = false;
}

void NBOnClearObserver::updateObserver(NBParticle3D*, float, bool firstParticle) {
    if (firstParticle) {
        _hadParticles = true;
    }
}

void NBOnClearObserver::postUpdateObserver(float deltaTime) {
    if (_hadParticles && _particleSystem != nullptr && _particleSystem->getAliveParticleCount() == 0) {
        handleEvent(nullptr, deltaTime);
        // Cleared only after the handlers ran, so an empty technique does not fire again until
        // another particle is seen.
        _hadParticles = false;
    }
}

bool NBOnClearObserver::observe(NBParticle3D*, float) {
    return false;
}

} // namespace tessel
