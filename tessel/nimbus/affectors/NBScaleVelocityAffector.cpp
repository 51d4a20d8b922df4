/*
 * Lengthens or shortens a particle's direction vector, whose length is its speed, by an amount
 * read from one owned rate. updateParticle reads the rate at the system's clock or at the
 * particle's share of life, builds the new vector, and stores it unless the flip check objects.
 * Rates come in through setVelocityScale, which takes ownership, so copying hands it a clone.
 */
#include "nimbus/affectors/NBScaleVelocityAffector.h"

#include <new>

#include "base/Macros.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

namespace {

// Both comparisons are strict, so a component that starts or ends at exactly 0 has not flipped.
bool flips(float before, float after) {
    return (before < 0.0f && after > 0.0f) || (before > 0.0f && after < 0.0f);
}

} // namespace

NBScaleVelocityAffector* NBScaleVelocityAffector::create() {
    auto* affector = new (std::nothrow) NBScaleVelocityAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBScaleVelocityAffector::NBScaleVelocityAffector() {
    if (auto* fixed = new (std::nothrow) NBDynamicAttributeFixed()) {
        fixed->setValue(1.0f);
        _velocityScale = fixed;
    }
}

NBScaleVelocityAffector::~NBScaleVelocityAffector() {
    TS_SAFE_RELEASE(_velocityScale);
}

void NBScaleVelocityAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    const Vec3 direction = particle->direction;
    const float length = direction.length();
    // No heading to keep: dividing by the zero length would make the direction NaN.
    if (!(length > 0.0f)) {
        return;
    }
    NBParticleSystem3D* technique = getTechnique();
    const float x =
        _sinceStartSystem && technique ? technique->getTimeElapsedSinceStart() : particle->timeFraction;
    const float change = NBDynamicAttributeEvaluator().calculate(_velocityScale, x) * deltaTime;
    // Dividing by the length makes the change one of speed: (3, 4, 0) has length 5, so a change of
    // 1 adds a fifth and gives (3.6, 4.8, 0), of length 6.
    const Vec3 next = direction + direction * (change / length);
    // A change of -6 on that vector would give (-0.6, -0.8, 0), so the whole change is dropped and
    // the speed stays at 5; it is not cut down to 0.
    if (_stopAtFlip &&
        (flips(direction.x, next.x) || flips(direction.y, next.y) || flips(direction.z, next.z))) {
        return;
    }
    particle->direction = next;
}

void NBScaleVelocityAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBScaleVelocityAffector*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->setVelocityScale(_velocityScale ? _velocityScale->clone() : nullptr);
    target->_sinceStartSystem = _sinceStartSystem;
    target->_stopAtFlip = _stopAtFlip;
}

void NBScaleVelocityAffector::setVelocityScale(NBDynamicAttribute* rate) {
    // Setting the held rate again must do nothing, as releasing it first could leave the field
    // pointing at a destroyed object.
    if (rate == _velocityScale) {
        return;
    }
    TS_SAFE_RELEASE(_velocityScale);
    _velocityScale = rate;
}

} // namespace tessel
