// What the plane, box, sphere and inter-particle colliders share: friction, bounce, how a particle is
// measured, how it responds, and this frame's step length. Never made on its own.
#pragma once

#include <cstdint>

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

struct AABB;

class NBBaseCollider : public NBAffector {
public:
    enum class IntersectionType : int32_t { Point = 0, Box = 1 };
    enum class CollisionType : int32_t { None = 0, Bounce = 1, Flow = 2 };

    ~NBBaseCollider() override;

    /// This frame's step factor: the system's velocity scale times the frame time.
    void preUpdateAffector(float deltaTime) override;
    /// Copies friction, bounce and both types after the base's fields.
    void copyAttributesTo(NBAffector* affector) override;

    void setFriction(float friction) { _friction = friction; }
    float getFriction() const { return _friction; }
    void setBouncyness(float bouncyness) { _bouncyness = bouncyness; }
    float getBouncyness() const { return _bouncyness; }
    void setIntersectionType(IntersectionType type) { _intersectionType = type; }
    IntersectionType getIntersectionType() const { return _intersectionType; }
    void setCollisionType(CollisionType type) { _collisionType = type; }
    CollisionType getCollisionType() const { return _collisionType; }

    /// The box of that size centred on `centre`.
    static void populateAlignedBox(AABB* outBox, const Vec3& centre, float width, float height, float depth);
    /// A visual particle's rotation speeds times (friction - 1), the sign chosen at random.
    void calculateRotationSpeedAfterCollision(NBParticle3D* particle) const;

protected:
    NBBaseCollider() = default;

    /// The closing steps of every collision: the rotation response and the Collided flag.
    void finishCollision(NBParticle3D* particle) const;

    float _friction = 0.0f;
    float _bouncyness = 1.0f;
    IntersectionType _intersectionType = IntersectionType::Point;
    CollisionType _collisionType = CollisionType::Bounce;
    float _velocityScale = 1.0f;
};

} // namespace tessel
