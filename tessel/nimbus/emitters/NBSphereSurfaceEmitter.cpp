/*
 * Starts particles at random points of a sphere around the emitter, stretched per axis by the
 * emitter's scale. The position step leaves its unit vector in _randomVector and the direction
 * step reuses it, so the two have to run in that order for the same particle.
 */
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"

#include <new>

#include "nimbus/core/NBRandom.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

NBSphereSurfaceEmitter* NBSphereSurfaceEmitter::create() {
    auto* emitter = new (std::nothrow) NBSphereSurfaceEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBSphereSurfaceEmitter::~NBSphereSurfaceEmitter() = default;

NBEmitter* NBSphereSurfaceEmitter::clone() {
    NBSphereSurfaceEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBSphereSurfaceEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    if (auto* sphere = dynamic_cast<NBSphereSurfaceEmitter*>(emitter)) {
        sphere->_radius = _radius;
    }
}

void NBSphereSurfaceEmitter::initParticlePosition(NBParticle3D* particle) {
    const float x = nbRandSignedFloat();
    const float y = nbRandSignedFloat();
    const float z = nbRandSignedFloat();
    _randomVector.set(x, y, z);
    // Brings the draw to length 1: (0.3, 0, 0.4) has length 0.5 and becomes (0.6, 0, 0.8), which
    // radius 10 and scale 1 turn into the offset (6, 0, 8).
    _randomVector.normalize();
    const Vec3& s = _emitterScale;
    const Vec3 offset(_radius * s.x * _randomVector.x, _radius * s.y * _randomVector.y,
                      _radius * s.z * _randomVector.z);
    particle->position = getDerivedPosition() + rotateByTechnique(offset);
    particle->initialPosition = particle->position;
}

void NBSphereSurfaceEmitter::initParticleDirection(NBParticle3D* particle) {
    if (!_autoDirection) {
        NBEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    // An angle of 0 keeps the unit vector unchanged; otherwise it is deviated by the generated
    // angle.
    particle->direction =
        angle == 0.0f ? _randomVector : NBVectorUtil::randomDeviant(_randomVector, _upVector, angle);
    particle->initialDirection = particle->direction;
}

} // namespace tessel
