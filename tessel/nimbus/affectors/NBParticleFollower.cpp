/*
 * Strings particles together by comparing each with the one processed just before it. That
 * position is remembered after any pull, so a correction passes down the chain within the same
 * frame. firstParticleUpdate has to precede the frame's first updateParticle, or that particle
 * would be tied to the last one of the previous frame.
 */
#include "nimbus/affectors/NBParticleFollower.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBParticleFollower* NBParticleFollower::create() {
    auto* affector = new (std::nothrow) NBParticleFollower();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBParticleFollower::~NBParticleFollower() = default;

void NBParticleFollower::firstParticleUpdate(NBParticle3D*, float) {
    _firstParticle = true;
}

void NBParticleFollower::updateParticle(NBParticle3D* particle, float) {
    if (!_firstParticle) {
        const float distance = _previousPosition.distance(particle->position);
        // The mean of the scale, with the constant effect scripts were tuned against.
        const float scale = (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
        const float nearest = _minDistance * scale;
        // With nearest at 10 and a distance of 40 the offset is multiplied by 0.25, leaving 10. A
        // nearest of 0 or more also means the distance divided by is above 0.
        if (distance > nearest && distance < scale * _maxDistance) {
            particle->position =
                _previousPosition + (particle->position - _previousPosition) * (nearest / distance);
        }
    }
    _previousPosition = particle->position;
    _firstParticle = false;
}

void NBParticleFollower::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* target = dynamic_cast<NBParticleFollower*>(affector); target && target != this) {
        target->_minDistance = _minDistance;
        target->_maxDistance = _maxDistance;
    }
}

} // namespace tessel
