/*
 * Keeps particles on one side of an axis-aligned box. Before the particles of a frame,
 * preUpdateAffector places the box and its six faces; updateParticle then tests each particle's
 * current and next position against it. A particle found on the wrong side, or about to cross,
 * goes to respond, which changes its direction according to the nearest face. Calling
 * updateParticle without that preparation would test against an old box and step length.
 */
#include "nimbus/affectors/NBBoxCollider.h"

#include <algorithm>
#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBBoxCollider* NBBoxCollider::create() {
    auto* affector = new (std::nothrow) NBBoxCollider();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBBoxCollider::~NBBoxCollider() = default;

void NBBoxCollider::preUpdateAffector(float deltaTime) {
    NBBaseCollider::preUpdateAffector(deltaTime);
    const Vec3& centre = getDerivedPosition();
    const Vec3& scale = _affectorScale;
    populateAlignedBox(&_box, centre, scale.x * _width, scale.y * _height, scale.z * _depth);
    // The faces are kept beside the box because respond measures the distance to each one. Centre
    // x 10, scale 2 and width 100 give -90 and 110.
    _xmin = centre.x - scale.x * _width * 0.5f;
    _xmax = centre.x + scale.x * _width * 0.5f;
    _ymin = centre.y - scale.y * _height * 0.5f;
    _ymax = centre.y + scale.y * _height * 0.5f;
    _zmin = centre.z - scale.z * _depth * 0.5f;
    _zmax = centre.z + scale.z * _depth * 0.5f;
}

bool NBBoxCollider::isInside(const NBParticle3D& particle, const Vec3& position) const {
    if (_intersectionType == IntersectionType::Point) {
        return _box.containPoint(position);
    }
    // The particle's own size is not multiplied by the affector's scale.
    AABB particleBox;
    populateAlignedBox(&particleBox, position, particle.width, particle.height, particle.depth);
    return _box.intersects(particleBox);
}

void NBBoxCollider::updateParticle(NBParticle3D* particle, float) {
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    // isInside must equal _innerCollision for a permitted position, so this one comparison serves
    // both modes. The predicted position is tested only when the current one is permitted.
    if (isInside(*particle, particle->position) != _innerCollision) {
        particle->position -= particle->direction * _velocityScale;
        respond(particle);
    } else if (isInside(*particle, _predictedPosition) != _innerCollision) {
        respond(particle);
    }
}

void NBBoxCollider::respond(NBParticle3D* particle) const {
    const Vec3& position = particle->position;
    // Faces in the order that settles ties: x-min, x-max, y-min, y-max, z-min, z-max.
    const float distances[6] = {position.x - _xmin, _xmax - position.x, position.y - _ymin,
                                _ymax - position.y, position.z - _zmin, _zmax - position.z};
    // Distances are positive within the box and negative beyond a face, so an outside particle
    // gets the face it has passed furthest. In a box of 100 around the origin, x = 45 leaves 5 to
    // x-max, the smallest; x = 60 gives -10.
    const float nearest = *std::min_element(std::begin(distances), std::end(distances));
    int face = 0;
    // The bound ends the search at z-max even if NaN makes each comparison false.
    while (face < 5 && !(distances[face] <= nearest)) {
        ++face;
    }
    float* component = face < 2   ? &particle->direction.x
                       : face < 4 ? &particle->direction.y
                                  : &particle->direction.z;
    switch (_collisionType) {
    case CollisionType::Flow:
        *component = 0.0f;
        // Kept as scripts were tuned against: the negated friction, so 0 stops the particle.
        particle->direction *= -_friction;
        break;
    case CollisionType::Bounce:
        *component = -*component;
        // This scales the whole direction, not just the reversed axis: (10, -4, 0) at an x face
        // with bouncyness 0.5 becomes (-5, -2, 0).
        particle->direction *= _bouncyness;
        break;
    case CollisionType::None:
        break;
    }
    finishCollision(particle);
}

void NBBoxCollider::copyAttributesTo(NBAffector* affector) {
    NBBaseCollider::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBBoxCollider*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // The box and faces are left out because the target's own preUpdateAffector computes them
    // again.
    target->_width = _width;
    target->_height = _height;
    target->_depth = _depth;
    target->_innerCollision = _innerCollision;
}

} // namespace tessel
