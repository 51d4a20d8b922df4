/*
 * Pulls particles towards a mean position while summing their positions for the next one.
 * preUpdateAffector must run before each frame's particles, since it turns the sums into the
 * centre and clears them.
 */
#include "nimbus/affectors/NBFlockCenteringAffector.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBFlockCenteringAffector* NBFlockCenteringAffector::create() {
    auto* affector = new (std::nothrow) NBFlockCenteringAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBFlockCenteringAffector::~NBFlockCenteringAffector() = default;

void NBFlockCenteringAffector::preUpdateAffector(float) {
    // The count test also avoids dividing by zero.
    _average = _count == 0.0f ? getDerivedPosition() : _positionSum / _count;
    _positionSum = Vec3::ZERO;
    _count = 0.0f;
}

void NBFlockCenteringAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    _positionSum += particle->position;
    _count += 1.0f;
    // Centre x 10, position x 4 and a step of 0.5 add 3 to direction x.
    particle->direction += (_average - particle->position) * deltaTime;
}

void NBFlockCenteringAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* target = dynamic_cast<NBFlockCenteringAffector*>(affector); target && target != this) {
        // The running sums go along, so the copy's next centre includes the particles already
        // counted.
        target->_positionSum = _positionSum;
        target->_average = _average;
        target->_count = _count;
    }
}

} // namespace tessel
