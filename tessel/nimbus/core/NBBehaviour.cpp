/*
 * Supplies the neutral behaviour: its hooks do nothing, and only the scale is stored. Cloning
 * pairs create with copyAttributesTo, so a copy starts from the template's settings.
 */
#include "nimbus/core/NBBehaviour.h"

#include <new>

namespace tessel {

NBBehaviour* NBBehaviour::create() {
    auto* behaviour = new (std::nothrow) NBBehaviour();
    if (behaviour) {
        behaviour->autorelease();
    }
    return behaviour;
}

void NBBehaviour::notifyRescaled(const Vec3& scale) {
    _behaviourScale = scale;
}

void NBBehaviour::prepare() {}

void NBBehaviour::unPrepare() {}

void NBBehaviour::updateBehaviour(NBParticle3D*, float) {}

void NBBehaviour::initParticleForEmission(NBParticle3D*) {}

void NBBehaviour::initParticleForExpiration(NBParticle3D*, float) {}

NBBehaviour* NBBehaviour::clone() {
    // This is the base's static create, so a subclass that does not override clone would be copied
    // as a plain NBBehaviour.
    NBBehaviour* behaviour = create();
    if (behaviour) {
        copyAttributesTo(behaviour);
    }
    return behaviour;
}

void NBBehaviour::copyAttributesTo(NBBehaviour* behaviour) {
    if (behaviour == nullptr) {
        return;
    }
    behaviour->_particleSystem = _particleSystem;
    behaviour->_behaviourType = _behaviourType;
    behaviour->_behaviourScale = _behaviourScale;
}

} // namespace tessel
