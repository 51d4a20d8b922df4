// A collider: a shape placed in the world that the dynamics do not move, keeping the list of the
// objects it overlaps (a ghost object). A trigger lets bodies pass through it.
#pragma once

#include <memory>

#include "math/Mat4.h"
#include "physics3d/Physics3DObject.h"

class btPairCachingGhostObject;

namespace tessel {

class Physics3DShape;

/// What a collider is made from.
struct Physics3DColliderDes {
    /// Retained by the collider; required.
    Physics3DShape* shape = nullptr;
    /// Where the collider starts, in world space (rotation and translation only).
    Mat4 originalTransform;
    /// Bodies pass through a trigger: it only reports them. Otherwise it pushes them back like a static
    /// body.
    bool isTrigger = true;
};

class Physics3DCollider : public Physics3DObject {
public:
    /// Autoreleased; null, logged, without a shape.
    static Physics3DCollider* create(const Physics3DColliderDes& des);

    /// Deletes the ghost object and releases the shape.
    ~Physics3DCollider() override;

    PhysicsObjType getObjType() const override { return PhysicsObjType::Collider; }
    Mat4 getWorldTransform() const override;
    btCollisionObject* getBtCollisionObject() const override;

    /// The engine's ghost object. Its overlapping objects are kept up to date while the world holds a
    /// collider.
    btPairCachingGhostObject* getGhostObject() const { return _ghost.get(); }
    Physics3DShape* getShape() const { return _shape; }
    bool isTrigger() const;

private:
    Physics3DCollider() = default;

    Physics3DShape* _shape = nullptr;
    std::unique_ptr<btPairCachingGhostObject> _ghost;
};

} // namespace tessel
