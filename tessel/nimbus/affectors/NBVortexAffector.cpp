/*
 * Swirls particles around the affector's position. Before the particles, one rotation is built per
 * frame from the axis, the speed and the frame time, and the centre is refreshed. Each particle
 * update then applies that same rotation, so the first pass must come before the others.
 */
#include "nimbus/affectors/NBVortexAffector.h"

#include <new>

#include "base/Macros.h"
#include "math/Mat4.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBVortexAffector* NBVortexAffector::create() {
    auto* affector = new (std::nothrow) NBVortexAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBVortexAffector::NBVortexAffector() {
    if (auto* fixed = new (std::nothrow) NBDynamicAttributeFixed()) {
        fixed->setValue(1.0f);
        _dynRotationSpeed = fixed;
    }
}

NBVortexAffector::~NBVortexAffector() {
    TS_SAFE_RELEASE(_dynRotationSpeed);
}

void NBVortexAffector::preUpdateAffector(float deltaTime) {
    NBParticleSystem3D* technique = getTechnique();
    // The turned axis goes into a local, so the system's orientation is applied afresh each frame
    // and does not build up in the stored axis.
    Vec3 axis = _rotationVector;
    float clock = 0.0f;
    if (technique != nullptr) {
        Mat4 turn;
        Mat4::createRotation(technique->getDerivedOrientation(), &turn);
        turn.transformVector(_rotationVector, &axis);
        clock = technique->getTimeElapsedSinceStart();
    }
    const float speed = NBDynamicAttributeEvaluator().calculate(_dynRotationSpeed, clock);
    // A zero axis stays zero, which leaves (0, 0, 0, cos): a turn of nothing.
    Quaternion::createFromAxisAngle(axis, speed * deltaTime, &_rotation);
    getDerivedPosition();
}

void NBVortexAffector::updateParticle(NBParticle3D* particle, float) {
    if (particle->frozen) {
        return;
    }
    Mat4 turn;
    Mat4::createRotation(_rotation, &turn);
    Vec3 offset;
    // Taking the centre off first makes the turn go round it and not the origin. With centre (10,
    // 0, 0), a particle at (12, 0, 0) and a quarter turn about z, offset (2, 0, 0) becomes (0, 2,
    // 0) and the particle lands at (10, 2, 0).
    turn.transformVector(particle->position - _derivedPosition, &offset);
    particle->position = _derivedPosition + offset;
    Vec3 direction;
    turn.transformVector(particle->direction, &direction);
    particle->direction = direction;
    // Quaternion products depend on order, so the two factors cannot be swapped.
    particle->orientation = _rotation * particle->orientation;
}

void NBVortexAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* vortex = dynamic_cast<NBVortexAffector*>(affector); vortex && vortex != this) {
        vortex->_rotation = _rotation;
        vortex->_rotationVector = _rotationVector;
        vortex->setRotationSpeed(_dynRotationSpeed ? _dynRotationSpeed->clone() : nullptr);
    }
}

void NBVortexAffector::setRotationSpeed(NBDynamicAttribute* speed) {
    // Setting the value already held must do nothing: releasing it first could destroy the object
    // about to be stored.
    if (speed == _dynRotationSpeed) {
        return;
    }
    TS_SAFE_RELEASE(_dynRotationSpeed);
    _dynRotationSpeed = speed;
}

} // namespace tessel
