/*
 * Builds a Bullet rigid body from a description and owns it together with its motion state and a
 * reference to its shape. Creation checks the input first, then makes the parts in the order they
 * depend on each other, and destruction undoes that order.
 */
#include "physics3d/Physics3DRigidBody.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <cmath>
#include <new>

#include "base/Macros.h"
#include "physics3d/Physics3DConversions.h"
#include "physics3d/Physics3DShape.h"

namespace tessel {

Physics3DRigidBody* Physics3DRigidBody::create(const Physics3DRigidBodyDes& des) {
    TS_FAIL_IF(des.shape == nullptr, nullptr, "physics3d: a rigid body needs a shape");
    TS_FAIL_IF(!std::isfinite(des.mass) || des.mass < 0.0f, nullptr,
               "physics3d: rigid body mass %g refused: it must be 0 (static) or positive", double(des.mass));
    auto* body = new (std::nothrow) Physics3DRigidBody();
    TS_FAIL_IF(body == nullptr, nullptr, "physics3d: no memory for a rigid body");

    body->_shape = des.shape;
    body->_shape->retain();
    btCollisionShape* shape = des.shape->getBtShape();
    btVector3 inertia = physics3d::toBtVector3(des.localInertia);
    // A static body keeps the inertia it was given, normally zero. With mass 3 and a box of 2 by 2
    // by 2, the shape yields 3 / 12 * (4 + 4) = 2 about each axis.
    if (des.mass > 0.0f && inertia.isZero()) {
        shape->calculateLocalInertia(des.mass, inertia);
    }
    body->_motionState =
        std::make_unique<btDefaultMotionState>(physics3d::toBtTransform(des.originalTransform));
    const btRigidBody::btRigidBodyConstructionInfo info(des.mass, body->_motionState.get(), shape, inertia);
    body->_body = std::make_unique<btRigidBody>(info);
    if (des.disableSleep) {
        body->_body->setActivationState(DISABLE_DEACTIVATION);
    }
    body->autorelease();
    return body;
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // The engine body holds plain pointers to the motion state and the shape, so it goes first.
    _body.reset();
    _motionState.reset();
    TS_SAFE_RELEASE(_shape);
}

Mat4 Physics3DRigidBody::getWorldTransform() const {
    return physics3d::toMat4(_body->getWorldTransform());
}

btCollisionObject* Physics3DRigidBody::getBtCollisionObject() const {
    return _body.get();
}

} // namespace tessel
