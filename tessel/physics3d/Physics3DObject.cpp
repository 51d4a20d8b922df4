/*
 * Stores an object's contact callback and makes its world, if any, recheck whether contacts are
 * wanted.
 */
#include "physics3d/Physics3DObject.h"

#include "physics3d/Physics3DWorld.h"

namespace tessel {

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback) {
    _collisionCallback = callback;
    if (_physicsWorld) {
        _physicsWorld->setNeedCollisionChecking();
    }
}

} // namespace tessel
