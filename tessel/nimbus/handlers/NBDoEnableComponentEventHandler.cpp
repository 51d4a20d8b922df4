/*
 * Sets the enabled state of one component, found by name when the event fires. The stored kind
 * chooses which lookup runs, so the same name can stand for an emitter in one handler and an
 * observer in another. Nothing is cached, and a name that is not found changes nothing.
 */
#include "nimbus/handlers/NBDoEnableComponentEventHandler.h"

#include <new>

#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBComponentLookup.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBDoEnableComponentEventHandler* NBDoEnableComponentEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoEnableComponentEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoEnableComponentEventHandler::~NBDoEnableComponentEventHandler() = default;

// Particle and time are ignored, so this also works for events that come without a particle.
void NBDoEnableComponentEventHandler::handle(NBParticleSystem3D* technique, NBParticle3D*, float) {
    switch (_componentType) {
    case ComponentType::Technique:
        if (NBParticleSystem3D* found = NBComponentLookup::findTechnique(technique, _componentName)) {
            // The qualified call runs the ParticleSystem3D version directly, passing over an
            // override in a derived class. Dropping the qualifier could change which code runs.
            found->ParticleSystem3D::setEnabled(_componentEnabled);
        }
        break;
    case ComponentType::Emitter:
        if (NBEmitter* found = NBComponentLookup::findEmitter(technique, _componentName)) {
            found->setEnabled(_componentEnabled);
        }
        break;
    case ComponentType::Affector:
        if (NBAffector* found = NBComponentLookup::findAffector(technique, _componentName)) {
            // Qualified for the same effect as in the technique case, while emitters and observers
            // go through a plain call.
            found->Particle3DAffector::setEnabled(_componentEnabled);
        }
        break;
    case ComponentType::Observer:
        if (NBObserver* found = NBComponentLookup::findObserver(technique, _componentName)) {
            found->setEnabled(_componentEnabled);
        }
        break;
    }
}

void NBDoEnableComponentEventHandler::copyAttributesTo(NBEventHandler* handler) {
    NBEventHandler::copyAttributesTo(handler);
    // A handler of another type gets just the base's attributes.
    if (auto* target = dynamic_cast<NBDoEnableComponentEventHandler*>(handler)) {
        target->_componentName = _componentName;
        target->_componentType = _componentType;
        target->_componentEnabled = _componentEnabled;
    }
}

} // namespace tessel
