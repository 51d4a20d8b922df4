/*
 * Ends a particle's life by setting its remaining time to zero; an event without a particle does
 * nothing.
 */
#include "nimbus/handlers/NBDoExpireEventHandler.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBDoExpireEventHandler* NBDoExpireEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoExpireEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoExpireEventHandler::~NBDoExpireEventHandler() = default;

void NBDoExpireEventHandler::handle(NBParticleSystem3D*, NBParticle3D* particle, float) {
    if (particle != nullptr) {
        // The particle is not removed here, so it stays valid for the caller.
        particle->timeToLive = 0.0f;
    }
}

} // namespace tessel
