/*
 * Copies the force settings from one affector to another and blends the unscaled force into a
 * particle's direction.
 */
#include "nimbus/affectors/NBBaseForceAffector.h"

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBBaseForceAffector::~NBBaseForceAffector() = default;

void NBBaseForceAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* force = dynamic_cast<NBBaseForceAffector*>(affector);
    if (force == nullptr || force == this) {
        return;
    }
    force->_forceVector = _forceVector;
    force->_forceApplication = _forceApplication;
}

void NBBaseForceAffector::applyAverage(NBParticle3D* particle) const {
    // Direction (4, 0, 0) with force (0, 2, 0) gives (2, 1, 0); each further call halves the
    // remaining gap to the force.
    particle->direction = (particle->direction + _forceVector) * 0.5f;
}

} // namespace tessel
