#include "nimbus/affectors/NBRandomiser.h"

#include <cstdlib>
#include <new>

#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

namespace {

/// rand() mapped to [-1, 1).
float randomSigned() {
    return 2.0f * (static_cast<float>(std::rand()) * 0x1p-31f) - 1.0f;
}

} // namespace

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
        _timeSinceLastUpdate -= _timeStep;
        _updateDue = true;
    }
}

void NBRandomiser::updateParticle(NBParticle3D* particle, float) {
    if (!_updateDue) {
        return;
    }
    if (_randomDirection) {
        const float x = _maxDeviationX * randomSigned();
        const float y = _maxDeviationY * randomSigned();
        const float z = _maxDeviationZ * randomSigned();
        particle->direction += Vec3(x, y, z);
    } else if (!particle->frozen) {
        const float x = _affectorScale.x * _maxDeviationX * randomSigned();
        const float y = _affectorScale.y * _maxDeviationY * randomSigned();
        const float z = _affectorScale.z * _maxDeviationZ * randomSigned();
        particle->position += Vec3(x, y, z);
    }
}

void NBRandomiser::postUpdateAffector(float) {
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
    target->setTimeStep(_timeStep);
    target->_randomDirection = _randomDirection;
}

} // namespace tessel
