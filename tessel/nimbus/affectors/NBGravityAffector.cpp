/*
 * Pulls particles towards the affector by adding to their direction. preUpdateAffector refreshes
 * the cached position and updateParticle reads that cache, so the refresh has to come first or
 * particles are drawn to an old position.
 */
#include "nimbus/affectors/NBGravityAffector.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBGravityAffector* NBGravityAffector::create() {
    auto* affector = new (std::nothrow) NBGravityAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBGravityAffector::~NBGravityAffector() = default;

void NBGravityAffector::preUpdateAffector(float) {
    // Called for its effect on the cached position; the returned value is not needed.
    getDerivedPosition();
}

void NBGravityAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    const Vec3 toAffector = _derivedPosition - particle->position;
    const float lengthSquared = toAffector.dot(toAffector);
    // Keeps a zero distance out of the division below, and a distance that is not a number as
    // well.
    if (!(lengthSquared > 0.0f)) {
        return;
    }
    NBParticleSystem3D* technique = getTechnique();
    const float scaleVelocity = technique ? technique->getScaleVelocity() : 1.0f;
    // The offset is not normalised, so the pull falls with the distance, not its square: with the
    // other factors at 1, distance 10 gives 10 / 100 = 0.1 and distance 20 gives 0.05.
    const float force = scaleVelocity * _gravity * particle->mass * _mass / lengthSquared;
    particle->direction += toAffector * (force * deltaTime * calculateAffectSpecialisationFactor(particle));
}

void NBGravityAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* gravity = dynamic_cast<NBGravityAffector*>(affector); gravity && gravity != this) {
        gravity->_gravity = _gravity;
    }
}

} // namespace tessel
