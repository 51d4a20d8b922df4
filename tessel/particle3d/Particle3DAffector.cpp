/*
 * Supplies the do-nothing defaults that concrete affectors inherit or override.
 */
#include "particle3d/Particle3DAffector.h"

namespace tessel {

Particle3DAffector::~Particle3DAffector() {
    _particleSystem = nullptr;
}

void Particle3DAffector::updateAffector(Particle3D*, float) {}

} // namespace tessel
