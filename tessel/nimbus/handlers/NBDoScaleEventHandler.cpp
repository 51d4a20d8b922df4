/*
 * Changes one particle in place on each call, by a step proportional to the value it has at that
 * moment, so repeated calls compound.
 */
#include "nimbus/handlers/NBDoScaleEventHandler.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBDoScaleEventHandler* NBDoScaleEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoScaleEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoScaleEventHandler::~NBDoScaleEventHandler() = default;

void NBDoScaleEventHandler::handle(NBParticleSystem3D*, NBParticle3D* particle, float deltaTime) {
    if (particle == nullptr) {
        return;
    }
    switch (_scaleType) {
    case ScaleType::TimeToLive:
        // With fraction 0.2 and a step of 0.5 s, a life of 10 loses 1 and becomes 9; the next such
        // step takes only 0.9.
        particle->timeToLive -= _scaleFraction * deltaTime * particle->timeToLive;
        break;
    case ScaleType::Velocity:
        particle->direction += particle->direction * (_scaleFraction * deltaTime);
        break;
    }
}

void NBDoScaleEventHandler::copyAttributesTo(NBEventHandler* handler) {
    NBEventHandler::copyAttributesTo(handler);
    // A handler of another class gets just the base's attributes.
    if (auto* target = dynamic_cast<NBDoScaleEventHandler*>(handler)) {
        target->_scaleFraction = _scaleFraction;
        target->_scaleType = _scaleType;
    }
}

} // namespace tessel
