/*
 * Runs an affector, picked by name, on the particle of an event. The affector is looked up afresh
 * on each event and no pointer to it is kept, so there is nothing to go stale between events. An
 * unknown name makes the event do nothing.
 */
#include "nimbus/handlers/NBDoAffectorEventHandler.h"

#include <new>

#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBComponentLookup.h"

namespace tessel {

NBDoAffectorEventHandler* NBDoAffectorEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoAffectorEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoAffectorEventHandler::~NBDoAffectorEventHandler() = default;

void NBDoAffectorEventHandler::handle(NBParticleSystem3D* technique, NBParticle3D* particle,
                                      float deltaTime) {
    // Observers that test once a frame (random, clear, the clock) run their handlers without a particle,
    // and no affector's particle update takes one.
    if (particle == nullptr) {
        return;
    }
    NBAffector* affector = NBComponentLookup::findAffector(technique, _affectorName);
    if (affector == nullptr) {
        return;
    }
    // The hooks run once per handled particle, not once per frame: three particles handled in one
    // frame mean three pre and three post calls, each with the full deltaTime.
    if (_prePost) {
        affector->preUpdateAffector(deltaTime);
    }
    affector->updateParticle(particle, deltaTime);
    if (_prePost) {
        affector->postUpdateAffector(deltaTime);
    }
}

void NBDoAffectorEventHandler::copyAttributesTo(NBEventHandler* handler) {
    NBEventHandler::copyAttributesTo(handler);
    if (auto* target = dynamic_cast<NBDoAffectorEventHandler*>(handler)) {
        target->_affectorName = _affectorName;
        target->_prePost = _prePost;
    }
}

} // namespace tessel
