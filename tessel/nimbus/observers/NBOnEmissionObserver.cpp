/*
 * Tests one bit of the particle's event flags and keeps no state of its own.
 */
#include "nimbus/observers/NBOnEmissionObserver.h"

#include <new>

namespace tessel {

NBOnEmissionObserver* NBOnEmissionObserver::create() {
    auto* observer = new (std::nothrow) NBOnEmissionObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnEmissionObserver::~NBOnEmissionObserver() = default;

bool NBOnEmissionObserver::observe(NBParticle3D* particle, float) {
    // Other bits do not matter: a particle that was emitted and also collided holds; null does
    // not.
    return particle != nullptr && (particle->eventFlags & NBParticle3D::kEventEmitted) != 0;
}

} // namespace tessel
