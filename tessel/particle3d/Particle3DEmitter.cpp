/*
 * Supplies the do-nothing defaults for emitting and per-particle updates that concrete emitters
 * override.
 */
#include "particle3d/Particle3DEmitter.h"

namespace tessel {

Particle3DEmitter::~Particle3DEmitter() {
    _particleSystem = nullptr;
}

void Particle3DEmitter::updateEmitter(Particle3D*, float) {}

void Particle3DEmitter::emit(int) {}

} // namespace tessel
