/*
 * Applies one constant force to the particles, either added to the direction or averaged by the
 * base class. preUpdateAffector has to run before the frame's particles, since it prepares the
 * vector that the added force uses.
 */
#include "nimbus/affectors/NBLinearForceAffector.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBLinearForceAffector* NBLinearForceAffector::create() {
    auto* affector = new (std::nothrow) NBLinearForceAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBLinearForceAffector::~NBLinearForceAffector() = default;

void NBLinearForceAffector::preUpdateAffector(float deltaTime) {
    // A force of (0, -10, 0) over 0.1 s gives (0, -1, 0), worked out once for all particles.
    _scaledVector = _forceVector * deltaTime;
}

void NBLinearForceAffector::updateParticle(NBParticle3D* particle, float) {
    if (_forceApplication == ForceApplication::Add) {
        particle->direction += _scaledVector * calculateAffectSpecialisationFactor(particle);
    } else {
        applyAverage(particle);
    }
}

void NBLinearForceAffector::copyAttributesTo(NBAffector* affector) {
    NBBaseForceAffector::copyAttributesTo(affector);
}

} // namespace tessel
