/*
 * Tests each particle against a sphere around the affector, first where it stands and then where
 * its next step would take it. The pass before the particles must run first, as it refreshes the
 * step factor and the centre that the tests read. A hit moves or reflects the particle by
 * collision type and then goes through the base collider's closing step.
 */
#include "nimbus/affectors/NBSphereCollider.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBSphereCollider* NBSphereCollider::create() {
    auto* affector = new (std::nothrow) NBSphereCollider();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBSphereCollider::~NBSphereCollider() = default;

void NBSphereCollider::preUpdateAffector(float deltaTime) {
    NBBaseCollider::preUpdateAffector(deltaTime);
    getDerivedPosition();
}

// Radius 100 at scale (1, 1, 1) gives 99.99, and at (2, 1, 1) it gives 133.32: an uneven scale
// changes the size, not the shape.
float NBSphereCollider::getScaledRadius() const {
    // Kept as scripts were tuned against: 0.3333, not a third.
    return _radius * (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
}

void NBSphereCollider::updateParticle(NBParticle3D* particle, float) {
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    if (_intersectionType != IntersectionType::Point) {
        return;
    }
    const float radius = getScaledRadius();
    Vec3 offset = particle->position - _derivedPosition;
    float distance = offset.length();
    // Without inner collision a hit means distance <= radius, with it distance > radius. At radius
    // 100, distance 80 hits only in the first case, and exactly 100 counts as outside collision's
    // hit too.
    if ((radius < distance) == _innerCollision) {
        particle->position -= particle->direction * _velocityScale;
        // The offset and distance were measured before the step back, so Flow projects from the
        // old place and overrides the step, except at the centre.
        respond(particle, offset, distance, radius);
        return;
    }
    offset = _predictedPosition - _derivedPosition;
    distance = offset.length();
    if ((radius < distance) == _innerCollision) {
        respond(particle, offset, distance, radius);
    }
}

void NBSphereCollider::respond(NBParticle3D* particle, const Vec3& offset, float distance,
                               float radius) const {
    switch (_collisionType) {
    case CollisionType::Flow:
        // At the centre there is no line to the surface: the particle stays where it is.
        if (distance > 0.0f) {
            particle->position = _derivedPosition + offset * (radius / distance);
        }
        break;
    case CollisionType::Bounce: {
        // The speed is set aside because the reflection works on unit vectors. Direction (3, 0, 0)
        // against normal (-1, 0, 0) turns to (-1, 0, 0), and with bouncyness 0.5 leaves as (-1.5,
        // 0, 0).
        const float speed = particle->direction.length();
        Vec3 direction = particle->direction;
        direction.normalize();
        Vec3 normal = offset;
        normal.normalize();
        direction = direction - normal * (2.0f * direction.dot(normal));
        particle->direction = direction * (speed * _bouncyness);
        break;
    }
    case CollisionType::None:
        break;
    }
    finishCollision(particle);
}

void NBSphereCollider::copyAttributesTo(NBAffector* affector) {
    NBBaseCollider::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBSphereCollider*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->_radius = _radius;
    target->_innerCollision = _innerCollision;
}

} // namespace tessel
