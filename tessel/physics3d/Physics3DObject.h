// The base of the objects a physics world simulates (rigid bodies and colliders) and the contact report
// their collision callbacks receive.
#pragma once

#include <functional>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionObject;

namespace tessel {

class Physics3DObject;
class Physics3DWorld;

/// One contact manifold between two objects, as the world reports it after a step.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    /// The two objects of the manifold; null for a side whose engine object belongs to no registered
    /// object. Valid only during the callback.
    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    /// The manifold's contact points in its own order.
    std::vector<CollisionPoint> collisionPointList;
};

class Physics3DObject : public Ref {
public:
    /// The values are those getObjType reports: 1 for a rigid body, 2 for a collider.
    enum class PhysicsObjType { Unknown = 0, RigidBody = 1, Collider = 2 };

    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    virtual PhysicsObjType getObjType() const = 0;

    /// The object's transform in world space (rotation and translation only).
    virtual Mat4 getWorldTransform() const = 0;

    /// The engine's object behind this one: the rigid body or the ghost object.
    virtual btCollisionObject* getBtCollisionObject() const = 0;

    /// Called once per world step for every contact manifold that touches this object; an empty function
    /// asks for none. Tells the world, when the object is in one, to look again whether any object wants
    /// contacts. The callback may add and remove objects of the world.
    void setCollisionCallback(const CollisionCallbackFunc& callback);
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    /// The world the object is registered with, or null. Not retained: the world retains its objects
    /// and clears this when it lets one go.
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

protected:
    Physics3DObject() = default;

private:
    friend class Physics3DWorld;

    CollisionCallbackFunc _collisionCallback;
    Physics3DWorld* _physicsWorld = nullptr;
};

} // namespace tessel
