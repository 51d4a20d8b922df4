/*
 * Carries a radius from script to copies of the affector, while its particle update changes
 * nothing.
 */
#include "nimbus/affectors/NBVelocityMatchingAffector.h"

#include <new>

namespace tessel {

NBVelocityMatchingAffector* NBVelocityMatchingAffector::create() {
    auto* affector = new (std::nothrow) NBVelocityMatchingAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBVelocityMatchingAffector::~NBVelocityMatchingAffector() = default;

void NBVelocityMatchingAffector::updateParticle(NBParticle3D*, float) {}

void NBVelocityMatchingAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    // The base attributes are copied to a target of any type, the radius only to another affector
    // of this type.
    if (auto* target = dynamic_cast<NBVelocityMatchingAffector*>(affector); target && target != this) {
        target->_radius = _radius;
    }
}

} // namespace tessel
