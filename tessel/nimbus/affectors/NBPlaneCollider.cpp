/*
 * Tests particles against a stored plane by signed distance and sends hits to one shared response.
 * The plane is rebuilt from the normal and the derived position in setNormal, in notifyRescaled
 * and on the target of a copy, so updateParticle reads it without recomputing it. A hit ends in
 * finishCollision whatever the collision type is.
 */
#include "nimbus/affectors/NBPlaneCollider.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBPlaneCollider* NBPlaneCollider::create() {
    auto* affector = new (std::nothrow) NBPlaneCollider();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBPlaneCollider::~NBPlaneCollider() = default;

void NBPlaneCollider::setNormal(const Vec3& normal) {
    _normal = normal;
    _plane.defineFromNormalAndPoint(_normal, getDerivedPosition());
}

void NBPlaneCollider::notifyRescaled(const Vec3&) {
    _plane.defineFromNormalAndPoint(_normal, getDerivedPosition());
}

void NBPlaneCollider::updateParticle(NBParticle3D* particle, float deltaTime) {
    // A zero normal is no plane: every point would lie on it and every particle be held back for ever.
    if (_normal == Vec3::ZERO) {
        return;
    }
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    if (_intersectionType != IntersectionType::Point) {
        return;
    }
    if (_plane.getDistance(particle->position) <= 0.0f) {
        // Undoes one step of travel before responding; the other branch leaves the position alone,
        // since that particle has not reached the plane yet.
        particle->position -= particle->direction * _velocityScale;
        respond(particle, deltaTime);
    } else if (_plane.getDistance(_predictedPosition) <= 0.0f) {
        respond(particle, deltaTime);
    }
}

void NBPlaneCollider::respond(NBParticle3D* particle, float deltaTime) const {
    const float speed = particle->direction.length();
    switch (_collisionType) {
    case CollisionType::Flow:
        particle->position += _normal * (speed * deltaTime);
        break;
    case CollisionType::Bounce: {
        Vec3 direction = particle->direction;
        direction.normalize();
        // Mirrors the unit heading about the plane: with normal (0, 1, 0), a heading of (0.6,
        // -0.8, 0) has a dot product of -0.8 and becomes (0.6, 0.8, 0). The speed taken beforehand
        // is put back below, times the bounciness.
        direction = direction - _normal * (2.0f * direction.dot(_normal));
        particle->direction = direction * (speed * _bouncyness);
        break;
    }
    case CollisionType::None:
        break;
    }
    finishCollision(particle);
}

void NBPlaneCollider::copyAttributesTo(NBAffector* affector) {
    NBBaseCollider::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBPlaneCollider*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->_normal = _normal;
    target->_plane.defineFromNormalAndPoint(target->_normal, target->getDerivedPosition());
}

} // namespace tessel
