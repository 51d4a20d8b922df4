/*
 * Wraps a Bullet ghost object as a collider. The ghost is set up once from the description and
 * from then on is the only holder of the pose and the trigger flag, which the getters read back
 * from it.
 */
#include "physics3d/Physics3DCollider.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <new>

#include "base/Macros.h"
#include "physics3d/Physics3DConversions.h"
#include "physics3d/Physics3DShape.h"

namespace tessel {

Physics3DCollider* Physics3DCollider::create(const Physics3DColliderDes& des) {
    TS_FAIL_IF(des.shape == nullptr, nullptr, "physics3d: a collider needs a shape");
    auto* collider = new (std::nothrow) Physics3DCollider();
    TS_FAIL_IF(collider == nullptr, nullptr, "physics3d: no memory for a collider");

    collider->_shape = des.shape;
    // Bullet stores a plain pointer to the shape, so this reference is what keeps the shape alive
    // for as long as the ghost uses it.
    collider->_shape->retain();
    collider->_ghost = std::make_unique<btPairCachingGhostObject>();
    collider->_ghost->setCollisionShape(des.shape->getBtShape());
    collider->_ghost->setWorldTransform(physics3d::toBtTransform(des.originalTransform));
    // The flag is added to those the ghost already has, so the ones set by Bullet's constructor
    // are kept.
    if (des.isTrigger) {
        collider->_ghost->setCollisionFlags(collider->_ghost->getCollisionFlags() |
                                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    collider->autorelease();
    return collider;
}

Physics3DCollider::~Physics3DCollider() {
    // The ghost goes first because it still points at the Bullet shape, which the release below
    // may destroy.
    _ghost.reset();
    TS_SAFE_RELEASE(_shape);
}

Mat4 Physics3DCollider::getWorldTransform() const {
    return physics3d::toMat4(_ghost->getWorldTransform());
}

btCollisionObject* Physics3DCollider::getBtCollisionObject() const {
    return _ghost.get();
}

bool Physics3DCollider::isTrigger() const {
    return (_ghost->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

} // namespace tessel
