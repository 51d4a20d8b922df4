/*
 * Speeds particles up along their own direction of travel. Each update evaluates the owned
 * acceleration at the particle's time fraction, multiplies it by the frame time and adds that
 * share of the direction to the direction itself. The acceleration starts as a fixed 1 and is
 * replaced through the setter, which copying uses too.
 */
#include "nimbus/affectors/NBJetAffector.h"

#include <new>

#include "base/Macros.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBJetAffector* NBJetAffector::create() {
    auto* affector = new (std::nothrow) NBJetAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBJetAffector::NBJetAffector() {
    if (auto* fixed = new (std::nothrow) NBDynamicAttributeFixed()) {
        fixed->setValue(1.0f);
        _dynAcceleration = fixed;
    }
}

NBJetAffector::~NBJetAffector() {
    TS_SAFE_RELEASE(_dynAcceleration);
}

void NBJetAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    // An acceleration of 2 over a frame of 0.1 s gives 0.2, so a direction of length 5 grows to 6.
    _scaledAcceleration =
        NBDynamicAttributeEvaluator().calculate(_dynAcceleration, particle->timeFraction) * deltaTime;
    // Scaling a zero direction would leave it zero, so such a particle starts from its initial
    // direction.
    if (particle->direction == Vec3::ZERO) {
        particle->direction += particle->initialDirection * _scaledAcceleration;
    } else {
        particle->direction += particle->direction * _scaledAcceleration;
    }
}

void NBJetAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* jet = dynamic_cast<NBJetAffector*>(affector); jet && jet != this) {
        // A clone, because each affector releases its own acceleration on destruction.
        jet->setDynAcceleration(_dynAcceleration ? _dynAcceleration->clone() : nullptr);
    }
}

void NBJetAffector::setDynAcceleration(NBDynamicAttribute* acceleration) {
    // Without this return, setting the value already held would release it and then store the
    // released pointer.
    if (acceleration == _dynAcceleration) {
        return;
    }
    TS_SAFE_RELEASE(_dynAcceleration);
    _dynAcceleration = acceleration;
}

} // namespace tessel
