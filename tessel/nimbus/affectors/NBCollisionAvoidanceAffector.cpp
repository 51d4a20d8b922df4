/*
 * Creates and copies an affector that holds a radius and does no work on particles.
 */
#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"

#include <new>

namespace tessel {

NBCollisionAvoidanceAffector* NBCollisionAvoidanceAffector::create() {
    auto* affector = new (std::nothrow) NBCollisionAvoidanceAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBCollisionAvoidanceAffector::~NBCollisionAvoidanceAffector() = default;

void NBCollisionAvoidanceAffector::updateParticle(NBParticle3D*, float) {}

void NBCollisionAvoidanceAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    // A target of another type receives only the base's fields, and a copy onto itself ends here.
    if (auto* target = dynamic_cast<NBCollisionAvoidanceAffector*>(affector); target && target != this) {
        target->_radius = _radius;
    }
}

} // namespace tessel
