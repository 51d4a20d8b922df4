// A rigid body: a shape with mass moved by the world's dynamics, placed through a motion state.
#pragma once

#include <memory>

#include "math/Mat4.h"
#include "math/Vec3.h"
#include "physics3d/Physics3DObject.h"

class btDefaultMotionState;
class btRigidBody;

namespace tessel {

class Physics3DShape;

/// What a rigid body is made from.
struct Physics3DRigidBodyDes {
    /// 0 makes a static body, which the dynamics never move.
    float mass = 0.0f;
    /// The inertia in the body's own axes; when left zero for a body with mass it is computed from the
    /// shape.
    Vec3 localInertia;
    /// Retained by the body; required.
    Physics3DShape* shape = nullptr;
    /// Where the body starts, in world space (rotation and translation only).
    Mat4 originalTransform;
    /// Keeps the body awake even when it comes to rest.
    bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
public:
    /// Autoreleased; null, logged, without a shape or with a negative or non-finite mass.
    static Physics3DRigidBody* create(const Physics3DRigidBodyDes& des);

    /// Deletes the engine body and its motion state and releases the shape. The world holds a
    /// reference while the body is registered, so it is no longer in the engine world here.
    ~Physics3DRigidBody() override;

    PhysicsObjType getObjType() const override { return PhysicsObjType::RigidBody; }
    /// The body's pose after the last step. Not the motion state's interpolated pose: a node synced both
    /// ways hands this pose back before the next step, and an interpolated one would move the body.
    Mat4 getWorldTransform() const override;
    btCollisionObject* getBtCollisionObject() const override;

    /// The engine's body, for forces, velocities and the other dynamics the glue does not wrap.
    btRigidBody* getRigidBody() const { return _body.get(); }
    Physics3DShape* getShape() const { return _shape; }

private:
    Physics3DRigidBody() = default;

    Physics3DShape* _shape = nullptr;
    std::unique_ptr<btDefaultMotionState> _motionState;
    std::unique_ptr<btRigidBody> _body;
};

} // namespace tessel
