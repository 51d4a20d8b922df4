/*
 * Tests one bit of the particle's event flags and keeps no state of its own.
 */
#include "nimbus/observers/NBOnExpireObserver.h"

#include <new>

namespace tessel {

NBOnExpireObserver* NBOnExpireObserver::create() {
    auto* observer = new (std::nothrow) NBOnExpireObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnExpireObserver::~NBOnExpireObserver() = default;

bool NBOnExpireObserver::observe(NBParticle3D* particle, float) {
    // Other bits do not matter: a particle that collided as it expired holds; null does not.
    return particle != nullptr && (particle->eventFlags & NBParticle3D::kEventExpired) != 0;
}

} // namespace tessel
