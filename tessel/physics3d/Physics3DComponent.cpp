/*
 * Keeps the pose of a node and the pose of its physics object in step. preSimulate carries the
 * node's pose to the object and postSimulate carries the object's pose back, each only if its sync
 * bit is set. _transformInPhysics places the object relative to the node; it is applied on the way
 * out and its inverse on the way back. Scale is divided out in both directions, since a Bullet
 * transform is meant to hold only rotation and translation. The component and its object enter and
 * leave a world together, and _physicsWorld names the world that holds them.
 */
#include "physics3d/Physics3DComponent.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <new>

#include "2d/Node.h"
#include "base/Macros.h"
#include "physics3d/Physics3DCollider.h"
#include "physics3d/Physics3DConversions.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DRigidBody.h"
#include "physics3d/Physics3DWorld.h"

namespace tessel {

namespace {

/// Divides the first three columns of `m` by their lengths. False, with `m` unchanged, when one of them
/// is too short to divide by.
bool removeScale(Mat4* m) {
    float lengths[3];
    // The matrix is stored by columns, so the axes start at elements 0, 4 and 8, and the
    // translation at 12 is left alone. An axis of (0, 2, 0) has length 2 and becomes (0, 1, 0).
    for (int column = 0; column < 3; ++column) {
        const float* axis = m->m + 4 * column;
        lengths[column] = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        // Written as a negated comparison so that a NaN length, which fails every ordering test,
        // is refused as well.
        if (!(lengths[column] >= kMathTinyLength)) {
            return false;
        }
    }
    for (int column = 0; column < 3; ++column) {
        float* axis = m->m + 4 * column;
        axis[0] /= lengths[column];
        axis[1] /= lengths[column];
        axis[2] /= lengths[column];
    }
    return true;
}

} // namespace

const std::string& Physics3DComponent::getPhysics3DComponentName() {
    static const std::string kName = "Physics3DComponent";
    return kName;
}

Physics3DComponent::Physics3DComponent() = default;

Physics3DComponent* Physics3DComponent::create(Physics3DObject* object, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics) {
    auto* component = new (std::nothrow) Physics3DComponent();
    if (component && component->initWith(object, translateInPhysics, rotInPhysics)) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool Physics3DComponent::initWith(Physics3DObject* object, const Vec3& translateInPhysics,
                                  const Quaternion& rotInPhysics) {
    if (!Component::init()) {
        return false;
    }
    setName(getPhysics3DComponentName());
    setPhysics3DObject(object);
    setTransformInPhysics(translateInPhysics, rotInPhysics);
    return true;
}

Physics3DComponent::~Physics3DComponent() {
    // Must come before the release, because leaving the world hands _physics3DObj to it once more.
    removeFromPhysicsWorld();
    TS_SAFE_RELEASE(_physics3DObj);
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
    if (world == nullptr || world == _physicsWorld) {
        return;
    }
    // A component belongs to one world at a time, so the old world lets go of it and its object
    // before the new one takes them.
    removeFromPhysicsWorld();
    if (_physics3DObj) {
        world->addPhysics3DObject(_physics3DObj);
    }
    world->addPhysics3DComponent(this);
    _physicsWorld = world;
}

void Physics3DComponent::removeFromPhysicsWorld() {
    if (_physicsWorld == nullptr) {
        return;
    }
    Physics3DWorld* world = _physicsWorld;
    // Cleared before the world is called, so that a nested call to this method during the removal
    // returns at once.
    _physicsWorld = nullptr;
    world->removePhysics3DComponent(this);
    if (_physics3DObj) {
        world->removePhysics3DObject(_physics3DObj);
    }
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* object) {
    if (object == _physics3DObj) {
        return;
    }
    // The new object is retained before the old one is released, in case the old one held the last
    // other reference to it. In a world, only the objects are exchanged; the component itself
    // stays registered.
    TS_SAFE_RETAIN(object);
    if (_physicsWorld) {
        if (_physics3DObj) {
            _physicsWorld->removePhysics3DObject(_physics3DObj);
        }
        _physicsWorld->addPhysics3DObject(object);
    }
    TS_SAFE_RELEASE(_physics3DObj);
    _physics3DObj = object;
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics) {
    Mat4::createRotation(rotInPhysics, &_transformInPhysics);
    // Written after createRotation, which fills the whole matrix. Elements 12 to 14 are the
    // translation column.
    _transformInPhysics.m[12] = translateInPhysics.x;
    _transformInPhysics.m[13] = translateInPhysics.y;
    _transformInPhysics.m[14] = translateInPhysics.z;
    // Kept with the matrix so that syncPhysicsToNode need not invert it at each step; the two must
    // change together.
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

bool Physics3DComponent::hasSyncBit(PhysicsSyncFlag bit) const {
    return (static_cast<uint8_t>(_syncFlag) & static_cast<uint8_t>(bit)) != 0;
}

void Physics3DComponent::preSimulate() {
    if (hasSyncBit(PhysicsSyncFlag::NodeToPhysics) && _physics3DObj && _owner) {
        syncNodeToPhysics();
    }
}

void Physics3DComponent::postSimulate() {
    if (hasSyncBit(PhysicsSyncFlag::PhysicsToNode) && _physics3DObj && _owner) {
        syncPhysicsToNode();
    }
}

void Physics3DComponent::syncNodeToPhysics() {
    if (_physics3DObj == nullptr || _owner == nullptr) {
        return;
    }
    Mat4 pose = _owner->getNodeToWorldTransform();
    // A node flattened to zero along an axis has no usable rotation, so the object keeps its last
    // pose.
    if (!removeScale(&pose)) {
        return;
    }
    // Multiplying on the right applies the offset in the node's own axes. With the node turned 90
    // degrees about z, an offset of (0, 1, 0) puts the object at (-1, 0, 0) from the node.
    const btTransform transform = physics3d::toBtTransform(pose * _transformInPhysics);
    switch (_physics3DObj->getObjType()) {
    case Physics3DObject::PhysicsObjType::RigidBody: {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObj)->getRigidBody();
        btMotionState* motionState = body->getMotionState();
        motionState->setWorldTransform(transform);
        // Setting the state again makes the body take its pose (and interpolation pose) from it.
        body->setMotionState(motionState);
        break;
    }
    case Physics3DObject::PhysicsObjType::Collider:
        // setWorldTransform also bumps the update revision the broadphase reads.
        static_cast<Physics3DCollider*>(_physics3DObj)->getGhostObject()->setWorldTransform(transform);
        break;
    case Physics3DObject::PhysicsObjType::Unknown:
        break;
    }
}

void Physics3DComponent::syncPhysicsToNode() {
    if (_physics3DObj == nullptr || _owner == nullptr) {
        return;
    }
    using Type = Physics3DObject::PhysicsObjType;
    const Type type = _physics3DObj->getObjType();
    if (type != Type::RigidBody && type != Type::Collider) {
        return;
    }
    Mat4 parentToWorld =
        _owner->getParent() ? _owner->getParent()->getNodeToWorldTransform() : Mat4::IDENTITY;
    // Inverts in place, so from here on the matrix leads from world to parent space. A parent
    // scaled to zero has no inverse, and the node then stays where it is.
    if (!parentToWorld.inverse()) {
        return;
    }
    Mat4 pose = parentToWorld * _physics3DObj->getWorldTransform();
    if (!removeScale(&pose)) {
        return;
    }
    // Undoes the offset that syncNodeToPhysics applied. Without rotation or scale, a parent at x =
    // 10, an object at x = 13 and an offset of 1 give the node a local x of 13 - 10 - 1 = 2.
    pose = pose * _invTransformInPhysics;
    Quaternion rotation;
    Vec3 translation;
    if (!pose.decompose(nullptr, &rotation, &translation)) {
        return;
    }
    rotation.normalize();
    // Only position and rotation are written, so the node keeps its own scale, which removeScale
    // left out of the pose.
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

} // namespace tessel
