/*
 * Marks a particle as frozen and leaves its other values alone; an event without a particle does
 * nothing.
 */
#include "nimbus/handlers/NBDoFreezeEventHandler.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBDoFreezeEventHandler* NBDoFreezeEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoFreezeEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoFreezeEventHandler::~NBDoFreezeEventHandler() = default;

void NBDoFreezeEventHandler::handle(NBParticleSystem3D*, NBParticle3D* particle, float) {
    if (particle != nullptr) {
        // This handler only sets the mark; repeating the event has no further effect.
        particle->frozen = true;
    }
}

} // namespace tessel
