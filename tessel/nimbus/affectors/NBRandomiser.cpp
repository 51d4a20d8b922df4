/*
 * Shakes particles on marked frames, using one clock for the whole affector. The calls must run in
 * order: preUpdateAffector marks the frame, updateParticle reads the mark for the particles, and
 * postUpdateAffector clears it. The mark starts out true, so the first round shakes without
 * waiting for the clock.
 */
#include "nimbus/affectors/NBRandomiser.h"

#include <cstdlib>
#include <new>

#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRandom.h"

namespace tessel {

NBRandomiser* NBRandomiser::create() {
    auto* affector = new (std::nothrow) NBRandomiser();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBRandomiser::~NBRandomiser() = default;

void NBRandomiser::preUpdateAffector(float deltaTime) {
    NBParticleSystem3D* technique = getTechnique();
    if (technique == nullptr || technique->getAliveParticleCount() == 0) {
        return;
    }
    _timeSinceLastUpdate += deltaTime;
    if (_timeSinceLastUpdate > _timeStep) {
        // Takes off one step instead of resetting to zero, so the surplus counts towards the next
        // shake: with a step of 0.5, a clock of 0.6 goes on from 0.1. A long frame still marks a
        // single shake.
        _timeSinceLastUpdate -= _timeStep;
        _updateDue = true;
    }
}

void NBRandomiser::updateParticle(NBParticle3D* particle, float) {
    if (!_updateDue) {
        return;
    }
    if (_randomDirection) {
        const float x = _maxDeviationX * nbRandSignedFloat();
        const float y = _maxDeviationY * nbRandSignedFloat();
        const float z = _maxDeviationZ * nbRandSignedFloat();
        particle->direction += Vec3(x, y, z);
    } else if (!particle->frozen) {
        const float x = _affectorScale.x * _maxDeviationX * nbRandSignedFloat();
        const float y = _affectorScale.y * _maxDeviationY * nbRandSignedFloat();
        const float z = _affectorScale.z * _maxDeviationZ * nbRandSignedFloat();
        particle->position += Vec3(x, y, z);
    }
}

void NBRandomiser::postUpdateAffector(float) {
    // Cleared after the particles are done, because clearing it in updateParticle would let just
    // the first one shake.
    _updateDue = false;
}

void NBRandomiser::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBRandomiser*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->_maxDeviationX = _maxDeviationX;
    target->_maxDeviationY = _maxDeviationY;
    target->_maxDeviationZ = _maxDeviationZ;
    // The setter also preloads the target's clock, so the copy does not take over this one's
    // progress.
    target->setTimeStep(_timeStep);
    target->_randomDirection = _randomDirection;
}

} // namespace tessel
