/*
 * Tests one bit of the particle's event flags and keeps no state of its own.
 */
#include "nimbus/observers/NBOnCollisionObserver.h"

#include <new>

namespace tessel {

NBOnCollisionObserver* NBOnCollisionObserver::create() {
    auto* observer = new (std::nothrow) NBOnCollisionObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnCollisionObserver::~NBOnCollisionObserver() = default;

bool NBOnCollisionObserver::observe(NBParticle3D* particle, float) {
    // The mask ignores other bits, so a particle that also expired still holds; null does not.
    return particle != nullptr && (particle->eventFlags & NBParticle3D::kEventCollided) != 0;
}

} // namespace tessel
