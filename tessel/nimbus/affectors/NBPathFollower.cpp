/*
 * Moves particles along a spline by adding the difference between two path positions, so the path
 * gives the motion and not the place. Progress is the share of life spent, which makes short-lived
 * particles cover the same path faster.
 */
#include "nimbus/affectors/NBPathFollower.h"

#include <algorithm>
#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBPathFollower* NBPathFollower::create() {
    auto* affector = new (std::nothrow) NBPathFollower();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBPathFollower::~NBPathFollower() = default;

void NBPathFollower::updateParticle(NBParticle3D* particle, float deltaTime) {
    const float life = particle->totalTimeToLive;
    // A life of 0 (or a bad one) has no share to divide into: no step.
    if (_path.getNumPoints() == 0 || !(life > 0.0f)) {
        return;
    }
    const float spent = life - particle->timeToLive;
    // With a life of 4, 3 left and a frame of 0.5 s, the step runs from 0.25 to 0.375 of the path.
    // The cap stops a last, overlong frame at the path's end.
    const Vec3 next = _path.interpolate(std::min((spent + deltaTime) / life, 1.0f));
    const Vec3 now = _path.interpolate(spent / life);
    const Vec3 step = next - now;
    particle->position +=
        Vec3(_affectorScale.x * step.x, _affectorScale.y * step.y, _affectorScale.z * step.z);
}

void NBPathFollower::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBPathFollower*>(affector);
    // Copying onto itself has to stop here, as the clear below would empty the path before it is
    // read.
    if (target == nullptr || target == this) {
        return;
    }
    target->_path.clear();
    for (uint16_t i = 0; i < _path.getNumPoints(); ++i) {
        target->_path.addPoint(_path.getPoint(i));
    }
}

} // namespace tessel
