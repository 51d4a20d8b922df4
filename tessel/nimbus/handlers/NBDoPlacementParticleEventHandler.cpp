/*
 * Makes a named emitter emit at an observed particle and passes chosen values on to the new
 * particles. The first event finds the emitter and registers this handler as a listener on its
 * system; later events reuse both pointers while they still hold. During the forced emission
 * _baseParticle points at the observed particle, and particleEmitted copies from it. Outside that
 * span it is null, so ordinary emissions pass untouched.
 */
#include "nimbus/handlers/NBDoPlacementParticleEventHandler.h"

#include <new>

#include "nimbus/core/NBComponentLookup.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include <algorithm>
#include <iterator>

namespace tessel {

NBDoPlacementParticleEventHandler* NBDoPlacementParticleEventHandler::create() {
    auto* handler = new (std::nothrow) NBDoPlacementParticleEventHandler();
    if (handler) {
        handler->autorelease();
    }
    return handler;
}

NBDoPlacementParticleEventHandler::~NBDoPlacementParticleEventHandler() = default;

void NBDoPlacementParticleEventHandler::handle(NBParticleSystem3D* technique, NBParticle3D* particle, float) {
    if (particle == nullptr) {
        return;
    }
    // The target dropped this listener (it died, or cleared its listeners) or lost the emitter: the
    // kept pointers are not to be used, so look again.
    if (_emitterFound && (!isListeningTo(_targetSystem) ||
                          std::find(_targetSystem->getEmitters().begin(), _targetSystem->getEmitters().end(),
                                    _targetEmitter) == _targetSystem->getEmitters().end())) {
        _emitterFound = false;
        _targetSystem = nullptr;
        _targetEmitter = nullptr;
    }
    if (!_emitterFound) {
        NBParticleSystem3D* holder = nullptr;
        NBEmitter* emitter = NBComponentLookup::findEmitter(technique, _forceEmitterName, &holder);
        // The found flag stays false, so the next event searches again.
        if (emitter == nullptr) {
            return;
        }
        _targetSystem = holder;
        _targetEmitter = emitter;
        // Without this registration particleEmitted would not be told of the forced particles, and
        // they would inherit nothing.
        _targetSystem->addListener(this);
        _emitterFound = true;
    }
    // Set just around the emission, because the observed particle is only borrowed for this event.
    // Clearing it afterwards also switches the copying off.
    _baseParticle = particle;
    _targetSystem->forceEmission(_targetEmitter, _numberOfParticles);
    _baseParticle = nullptr;
}

void NBDoPlacementParticleEventHandler::copyAttributesTo(NBEventHandler* handler) {
    NBEventHandler::copyAttributesTo(handler);
    // The target and its pointers are left out, since the listener registration belongs to this
    // handler alone.
    if (auto* target = dynamic_cast<NBDoPlacementParticleEventHandler*>(handler)) {
        target->_forceEmitterName = _forceEmitterName;
        target->_numberOfParticles = _numberOfParticles;
        std::copy(std::begin(_inherit), std::end(_inherit), std::begin(target->_inherit));
    }
}

void NBDoPlacementParticleEventHandler::particleEmitted(NBParticleSystem3D*, NBParticle3D* particle) {
    // The system may also report particles of its other emitters, so the parent emitter is
    // compared as well.
    if (particle == nullptr || _baseParticle == nullptr || particle->parentEmitter != _targetEmitter) {
        return;
    }
    const NBParticle3D& base = *_baseParticle;
    // Orientation, texture, colour and the sizes pass only between two visual particles; position,
    // direction, life and mass pass between particles of any type.
    const bool bothVisual = particle->particleType == NBParticle3D::ParticleType::Visual &&
                            base.particleType == NBParticle3D::ParticleType::Visual;
    if (isInherit(Inherit::Position)) {
        particle->position = base.position;
        // The start is the observed particle's current position, not its own initialPosition, as
        // the new particle begins its path here.
        particle->initialPosition = base.position;
    }
    if (isInherit(Inherit::Direction)) {
        particle->direction = base.direction;
        // The current direction becomes the initial one, while the lengths and velocity below come
        // from the observed particle's initial values.
        particle->initialDirection = base.direction;
        particle->initialDirectionLength = base.initialDirectionLength;
        particle->initialVelocity = base.initialVelocity;
        particle->initialScaledDirectionLength = base.initialScaledDirectionLength;
    }
    if (isInherit(Inherit::Orientation) && bothVisual) {
        particle->orientation = base.orientation;
        particle->initialOrientation = base.initialOrientation;
    }
    if (isInherit(Inherit::TimeToLive)) {
        // The life is shared, not restarted: if the observed particle has 2 left of 5, the new one
        // also has 2 left of 5.
        particle->timeToLive = base.timeToLive;
        particle->totalTimeToLive = base.totalTimeToLive;
        particle->timeFraction = base.timeFraction;
    }
    if (isInherit(Inherit::Mass)) {
        particle->mass = base.mass;
    }
    if (isInherit(Inherit::TextureCoordinate) && bothVisual) {
        particle->textureAnimationTimeStep = base.textureAnimationTimeStep;
        particle->textureAnimationTimeStepCount = base.textureAnimationTimeStepCount;
        particle->textureCoordsCurrent = base.textureCoordsCurrent;
        particle->textureAnimationDirectionUp = base.textureAnimationDirectionUp;
    }
    if (isInherit(Inherit::Colour) && bothVisual) {
        particle->color = base.color;
        particle->initialColor = base.initialColor;
    }
    if (isInherit(Inherit::Width) && bothVisual) {
        // The other two sizes are handed back unchanged, so each flag affects one axis. With a
        // base of 4 x 6 x 8 and a particle of 1 x 2 x 3, the width flag alone passes 4, 2, 3.
        particle->setOwnDimensions(base.width, particle->height, particle->depth);
    }
    if (isInherit(Inherit::Height) && bothVisual) {
        particle->setOwnDimensions(particle->width, base.height, particle->depth);
    }
    if (isInherit(Inherit::Depth) && bothVisual) {
        particle->setOwnDimensions(particle->width, particle->height, base.depth);
    }
}

// Nothing to undo: values are copied at emission, and no placed particle is remembered.
void NBDoPlacementParticleEventHandler::particleExpired(NBParticleSystem3D*, NBParticle3D*) {}

} // namespace tessel
