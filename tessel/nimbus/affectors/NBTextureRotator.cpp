/*
 * Spins particle textures by adding an angle each frame. Emission stores a first angle and a speed
 * in the particle. Updates then use either that stored speed or one evaluated afresh, depending on
 * the own-rotation flag. The affector owns both dynamic values, so copies are made by cloning.
 */
#include "nimbus/affectors/NBTextureRotator.h"

#include <new>

#include "base/Macros.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

namespace {

constexpr float kRotationFullTurn = 6.2831855f;

} // namespace

NBTextureRotator* NBTextureRotator::create() {
    auto* affector = new (std::nothrow) NBTextureRotator();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBTextureRotator::NBTextureRotator()
    : _rotation(NBDynamicAttributeFixed::make(0.0f)), _rotationSpeed(NBDynamicAttributeFixed::make(10.0f)) {}

NBTextureRotator::~NBTextureRotator() {
    TS_SAFE_RELEASE(_rotation);
    TS_SAFE_RELEASE(_rotationSpeed);
}

void NBTextureRotator::initParticleForEmission(NBParticle3D* particle) {
    NBParticleSystem3D* technique = getTechnique();
    // Without a technique the clock is 0, so the angle's value at time 0 is used.
    const float clock = technique ? technique->getTimeElapsedSinceStart() : 0.0f;
    particle->zRotation = NBDynamicAttributeEvaluator().calculate(_rotation, clock);
    particle->zRotationSpeed =
        NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
}

void NBTextureRotator::updateParticle(NBParticle3D* particle, float deltaTime) {
    // The shared speed is evaluated again every frame, so it can change over the particle's life,
    // while the particle's own speed stays as drawn at emission.
    const float speed = _useOwnRotation
                            ? particle->zRotationSpeed
                            : NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
    _scaledRotationSpeed = speed * deltaTime;
    float angle = particle->zRotation + _scaledRotationSpeed;
    // At 6.2 radians, speed 10 and a frame of 0.016, the sum 6.36 wraps to about 0.077.
    if (angle > kRotationFullTurn) {
        angle -= kRotationFullTurn;
    }
    particle->zRotation = angle;
}

void NBTextureRotator::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBTextureRotator*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Each rotator releases its values when destroyed, so handing over the same pointers would
    // release them twice. A missing value is passed on as null.
    replaceDynamicAttribute(&target->_rotation, _rotation ? _rotation->clone() : nullptr);
    replaceDynamicAttribute(&target->_rotationSpeed, _rotationSpeed ? _rotationSpeed->clone() : nullptr);
    target->_useOwnRotation = _useOwnRotation;
}

void NBTextureRotator::setRotation(NBDynamicAttribute* rotation) {
    replaceDynamicAttribute(&_rotation, rotation);
}

void NBTextureRotator::setRotationSpeed(NBDynamicAttribute* speed) {
    replaceDynamicAttribute(&_rotationSpeed, speed);
}

} // namespace tessel
