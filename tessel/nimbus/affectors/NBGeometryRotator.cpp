/*
 * Spins particle orientations by a small turn per update. What initParticleForEmission stores in a
 * particle, a random orientation and axis or a speed, is what updateParticle later reads back, so
 * the flags in force at emission should match those in force during the updates. The speed is an
 * attribute the rotator owns: it is released on replacement and on destruction.
 */
#include "nimbus/affectors/NBGeometryRotator.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "base/Macros.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBRandom.h"

namespace tessel {

NBGeometryRotator* NBGeometryRotator::create() {
    auto* affector = new (std::nothrow) NBGeometryRotator();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBGeometryRotator::NBGeometryRotator() {
    // If this allocation fails the speed stays null, a state that copyAttributesTo allows for.
    if (auto* fixed = new (std::nothrow) NBDynamicAttributeFixed()) {
        fixed->setValue(10.0f);
        _rotationSpeed = fixed;
    }
}

NBGeometryRotator::~NBGeometryRotator() {
    TS_SAFE_RELEASE(_rotationSpeed);
}

void NBGeometryRotator::initParticleForEmission(NBParticle3D* particle) {
    if (!_rotationAxisSet) {
        Quaternion& orientation = particle->orientation;
        // Doubling and subtracting 1 lets a component take either sign: a draw of 0.25 becomes
        // -0.5. The four are then normalised, since a rotation needs a unit quaternion.
        orientation.x = 2.0f * nbRandUnitFloat() - 1.0f;
        orientation.y = 2.0f * nbRandUnitFloat() - 1.0f;
        orientation.z = 2.0f * nbRandUnitFloat() - 1.0f;
        orientation.w = 2.0f * nbRandUnitFloat() - 1.0f;
        orientation.normalize();
        Vec3 axis;
        axis.x = nbRandUnitFloat();
        axis.y = nbRandUnitFloat();
        axis.z = nbRandUnitFloat();
        axis.normalize();
        particle->rotationAxis = axis;
    }
    if (_useOwnRotation) {
        // Evaluated once, at the particle's share of life on emission; a speed that varies over
        // life is frozen at this value for the particle.
        particle->rotationSpeed =
            NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
    }
}

void NBGeometryRotator::updateParticle(NBParticle3D* particle, float deltaTime) {
    // Without its own rotation the particle follows the attribute as it ages, because the speed is
    // evaluated again at its present share of life.
    const float speed = _useOwnRotation
                            ? particle->rotationSpeed
                            : NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
    // An angle in radians: speed 10 over a frame of 0.016 turns the particle by 0.16. This member
    // and the rotation are scratch values, overwritten for each particle.
    _scaledRotationSpeed = speed * deltaTime;
    Quaternion::createFromAxisAngle(_rotationAxisSet ? _rotationAxis : particle->rotationAxis,
                                    _scaledRotationSpeed, &_rotation);
    particle->orientation = _rotation * particle->orientation;
}

void NBGeometryRotator::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBGeometryRotator*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Each rotator releases its own speed, so the target needs a clone; with a shared pointer both
    // would release the same object.
    target->setRotationSpeed(_rotationSpeed ? _rotationSpeed->clone() : nullptr);
    target->_useOwnRotation = _useOwnRotation;
    target->_rotationAxis = _rotationAxis;
    target->_rotationAxisSet = _rotationAxisSet;
}

void NBGeometryRotator::setRotationSpeed(NBDynamicAttribute* speed) {
    // Setting the present speed again must do nothing, or the release below would drop the very
    // object that is then kept.
    if (speed == _rotationSpeed) {
        return;
    }
    TS_SAFE_RELEASE(_rotationSpeed);
    _rotationSpeed = speed;
}

} // namespace tessel
