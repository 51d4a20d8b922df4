/*
 * Starts particles on the triangles of a record and, with auto direction, aims them along the
 * normal of the chosen point. For each particle the position step has to run before the direction
 * step, because the first leaves its outcome in _directionSet and the second reads it. The record
 * takes its mode when build makes it, so a mode set afterwards counts from the next build, which
 * prepare runs for a named mesh.
 */
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"

#include <new>

#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

NBMeshSurfaceEmitter* NBMeshSurfaceEmitter::create() {
    auto* emitter = new (std::nothrow) NBMeshSurfaceEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBMeshSurfaceEmitter::~NBMeshSurfaceEmitter() = default;

void NBMeshSurfaceEmitter::prepare() {
    NBEmitter::prepare();
    if (!_meshName.empty()) {
        build();
    }
}

void NBMeshSurfaceEmitter::unPrepare() {
    NBEmitter::unPrepare();
}

unsigned int NBMeshSurfaceEmitter::calculateRequestedParticles(float deltaTime) {
    if (_meshInfo == nullptr || _meshInfo->getTriangles().empty()) {
        return 0;
    }
    return NBEmitter::calculateRequestedParticles(deltaTime);
}

NBEmitter* NBMeshSurfaceEmitter::clone() {
    NBMeshSurfaceEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBMeshSurfaceEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    auto* mesh = dynamic_cast<NBMeshSurfaceEmitter*>(emitter);
    if (mesh == nullptr) {
        return;
    }
    mesh->_meshName = _meshName;
    mesh->_distribution = _distribution;
    mesh->_meshScale = _meshScale;
}

void NBMeshSurfaceEmitter::initParticlePosition(NBParticle3D* particle) {
    // The flag belongs to the emitter, not to the particle: left true from the particle before, it
    // would keep the base from aiming this one.
    _directionSet = false;
    if (_meshInfo == nullptr || _meshInfo->getTriangles().empty()) {
        return;
    }
    const Vec3 derived = getDerivedPosition();
    _triangleIndex = _meshInfo->getRandomTriangleIndex();
    Vec3 point;
    Vec3 normal;
    _meshInfo->getRandomPositionAndNormal(_triangleIndex, &point, &normal);
    const Vec3& s = _emitterScale;
    // Scaled per axis first, then turned, then moved: with scale (2, 1, 1) the point (1, 3, 0)
    // becomes (2, 3, 0) before the turn.
    const Vec3 placed = derived + rotateByTechnique(Vec3(s.x * point.x, s.y * point.y, s.z * point.z));
    if (!_autoDirection) {
        particle->position = placed;
    } else if (normal != Vec3()) {
        particle->position = placed;
        // The angle value is used as radians as it stands, not spread at random as generateAngle does.
        const float angle = evaluate(_dynAngle, 0.0f, ValueKind::Angle);
        particle->direction = angle == 0.0f ? normal : NBVectorUtil::randomDeviant(normal, _upVector, angle);
        particle->initialDirection = particle->direction;
        _directionSet = true;
    }
    particle->initialPosition = particle->position;
}

void NBMeshSurfaceEmitter::initParticleDirection(NBParticle3D* particle) {
    if (!_directionSet) {
        NBEmitter::initParticleDirection(particle);
    }
}

void NBMeshSurfaceEmitter::setMeshName(const std::string& name, bool buildNow) {
    _meshName = name;
    if (buildNow) {
        build();
    }
}

void NBMeshSurfaceEmitter::build() {
    // Triangles put into the old record go with it. If the allocation fails the pointer becomes
    // null, which the count and the position step both test for.
    _meshInfo.reset(new (std::nothrow) NBMeshInfo(_distribution));
}

} // namespace tessel
