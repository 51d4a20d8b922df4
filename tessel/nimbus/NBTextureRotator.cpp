/*
 * Spins particle textures by advancing zRotation on every update. Emission sets the starting angle
 * and a speed for the particle; updates then use either that stored speed or one evaluated afresh.
 * The two dynamic attributes are owned through references that the destructor releases.
 */
#include "nimbus/NBTextureRotator.h"

#include <new>

#include "base/Macros.h"
#include "nimbus/NBDynamicAttributeEvaluator.h"
#include "nimbus/NBDynamicAttributeFixed.h"
#include "nimbus/NBParticle3D.h"
#include "nimbus/NBParticleSystem3D.h"

namespace tessel {

namespace {

constexpr float kTwoPi = 6.2831855f;

NBDynamicAttribute* fixedOf(float value) {
    auto* fixed = new (std::nothrow) NBDynamicAttributeFixed();
    if (fixed) {
        fixed->setValue(value);
    }
    return fixed;
}

// Takes over the caller's reference to next without retaining it. The equality test keeps an
// attribute from being released just before it is stored again.
void replace(NBDynamicAttribute** slot, NBDynamicAttribute* next) {
    if (*slot == next) {
        return;
    }
    TS_SAFE_RELEASE(*slot);
    *slot = next;
}

} // namespace

NBTextureRotator* NBTextureRotator::create() {
    auto* affector = new (std::nothrow) NBTextureRotator();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBTextureRotator::NBTextureRotator() : _rotation(fixedOf(0.0f)), _rotationSpeed(fixedOf(10.0f)) {}

NBTextureRotator::~NBTextureRotator() {
    TS_SAFE_RELEASE(_rotation);
    TS_SAFE_RELEASE(_rotationSpeed);
}

void NBTextureRotator::initParticleForEmission(NBParticle3D* particle) {
    NBParticleSystem3D* technique = getTechnique();
    // The start angle is evaluated at the technique's clock, or at 0 without a technique, whereas
    // the speed uses the particle's own time fraction.
    const float clock = technique ? technique->getTimeElapsedSinceStart() : 0.0f;
    particle->zRotation = NBDynamicAttributeEvaluator().calculate(_rotation, clock);
    particle->zRotationSpeed =
        NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
}

void NBTextureRotator::updateParticle(NBParticle3D* particle, float deltaTime) {
    const float speed = _useOwnRotation
                            ? particle->zRotationSpeed
                            : NBDynamicAttributeEvaluator().calculate(_rotationSpeed, particle->timeFraction);
    _scaledRotationSpeed = speed * deltaTime;
    float angle = particle->zRotation + _scaledRotationSpeed;
    // Takes off one turn: an angle of 6.2 plus speed 10 over 0.016 s gives 6.36, which becomes
    // about 0.077.
    if (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    particle->zRotation = angle;
}

void NBTextureRotator::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBTextureRotator*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Clones give the target attributes of its own, so each rotator can release its pair
    // independently.
    replace(&target->_rotation, _rotation ? _rotation->clone() : nullptr);
    replace(&target->_rotationSpeed, _rotationSpeed ? _rotationSpeed->clone() : nullptr);
    target->_useOwnRotation = _useOwnRotation;
}

void NBTextureRotator::setRotation(NBDynamicAttribute* rotation) {
    replace(&_rotation, rotation);
}

void NBTextureRotator::setRotationSpeed(NBDynamicAttribute* speed) {
    replace(&_rotationSpeed, speed);
}

} // namespace tessel
