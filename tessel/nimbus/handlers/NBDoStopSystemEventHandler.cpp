/*
 * Passes the event on to the technique's parent particle system; the particle and the frame time
 * play no part.
 */
#include "nimbus/handlers/NBDoStopSystemEventHandler.h"

#include <new>

#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBDoStopSystemEventHandler* NBDoStopSystemEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoStopSystemEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoStopSystemEventHandler::~NBDoStopSystemEventHandler() = default;

void NBDoStopSystemEventHandler::handle(NBParticleSystem3D* technique, NBParticle3D*, float) {
    // The null test on the technique must come first, since its parent is asked for through it.
    if (technique != nullptr && technique->getParentParticleSystem() != nullptr) {
        technique->getParentParticleSystem()->stopParticleSystem();
    }
}

} // namespace tessel
