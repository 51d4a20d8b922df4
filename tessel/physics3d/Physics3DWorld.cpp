/*
 * Runs a Bullet dynamics world and keeps the scene's objects and components registered with it.
 * Objects are retained and entered in the engine world, while components are only listed by
 * pointer. A step copies node poses in, advances the engine, copies poses back out and then
 * reports contacts. Adding or removing objects raises two flags, so that the scans for colliders
 * and for contact callbacks are repeated only when their answer may have changed.
 */
#include "physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "2d/Scene.h"
#include "base/Macros.h"
#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConversions.h"
#include "physics3d/Physics3DDebugDrawer.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DRigidBody.h"

namespace tessel {

namespace {

// Bodies need addRigidBody, which also gives them the world's gravity and enters them in the
// dynamics; anything else takes part in collision only. The cast relies on getObjType() answering
// RigidBody for no other class.
void addToEngineWorld(btDiscreteDynamicsWorld* world, Physics3DObject* object) {
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RigidBody) {
        world->addRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
    } else {
        world->addCollisionObject(object->getBtCollisionObject());
    }
}

void removeFromEngineWorld(btDiscreteDynamicsWorld* world, Physics3DObject* object) {
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RigidBody) {
        world->removeRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
    } else {
        world->removeCollisionObject(object->getBtCollisionObject());
    }
}

Physics3DCollisionInfo::CollisionPoint toCollisionPoint(const btManifoldPoint& point) {
    return {physics3d::toVec3(point.m_localPointA), physics3d::toVec3(point.getPositionWorldOnA()),
            physics3d::toVec3(point.m_localPointB), physics3d::toVec3(point.getPositionWorldOnB()),
            physics3d::toVec3(point.m_normalWorldOnB)};
}

} // namespace

Physics3DWorld::Physics3DWorld() = default;

Physics3DWorld* Physics3DWorld::create(const Physics3DWorldDes& des) {
    auto* world = new (std::nothrow) Physics3DWorld();
    if (world && world->init(des)) {
        world->autorelease();
        return world;
    }
    // Reached with null when the allocation failed, which delete accepts.
    delete world;
    return nullptr;
}

bool Physics3DWorld::init(const Physics3DWorldDes& des) {
    // The engine world keeps plain pointers to the dispatcher, broadphase, solver and
    // configuration, so they are made before it and must outlive it.
    _collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_collisionConfiguration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _ghostPairCallback = std::make_unique<btGhostPairCallback>();
    _engineWorld = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                             _solver.get(), _collisionConfiguration.get());
    _engineWorld->setGravity(physics3d::toBtVector3(des.gravity));
    if (des.isDebugDrawEnabled) {
        setDebugDrawEnable(true);
    }
    return true;
}

Physics3DWorld::~Physics3DWorld() {
    // The components point back at the world; they outlive it as plain components.
    for (Physics3DComponent* component : _components) {
        // Without this, a component that leaves its world later would call into freed memory.
        component->_physicsWorld = nullptr;
    }
    _components.clear();
    // Needs the engine world still alive, since each object is taken out of it.
    removeAllPhysics3DObjects();
    if (_engineWorld) {
        // The drawer and the ghost callback are owned by this object, not by the engine world, so
        // the engine is made to drop its pointers before the members are destroyed.
        _engineWorld->setDebugDrawer(nullptr);
        _engineWorld->getPairCache()->setInternalGhostPairCallback(nullptr);
    }
}

void Physics3DWorld::addPhysics3DObject(Physics3DObject* object) {
    // Adding an object twice changes nothing, so it is retained and entered in the engine only
    // once.
    if (object == nullptr || object->_physicsWorld == this) {
        return;
    }
    // An object has a single back pointer, so it can belong to one world at a time.
    TS_FAIL_IF(object->_physicsWorld != nullptr, ,
               "physics3d: an object already in another world was not added");
    object->retain();
    object->_physicsWorld = this;
    _objects.push_back(object);
    addToEngineWorld(_engineWorld.get(), object);
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* object) {
    auto found = std::find(_objects.begin(), _objects.end(), object);
    if (found == _objects.end()) {
        return;
    }
    _objects.erase(found);
    removeFromEngineWorld(_engineWorld.get(), object);
    object->_physicsWorld = nullptr;
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
    // Last, because it may destroy the object, whose engine body must be out of the engine world
    // by then.
    object->release();
}

void Physics3DWorld::removeAllPhysics3DObjects() {
    // Emptied first: a released object's destructor may reach back into the world.
    std::vector<Physics3DObject*> objects;
    objects.swap(_objects);
    for (Physics3DObject* object : objects) {
        removeFromEngineWorld(_engineWorld.get(), object);
        object->_physicsWorld = nullptr;
    }
    _needCollisionChecking = true;
    _needGhostPairCallbackChecking = true;
    // Releasing waits until every object has left the engine and lost its back pointer, so no
    // destructor run here finds the removal half done.
    for (Physics3DObject* object : objects) {
        object->release();
    }
}

void Physics3DWorld::addPhysics3DComponent(Physics3DComponent* component) {
    // A component listed twice would be synced twice in each step. It is not retained, so it must
    // be removed before it dies.
    if (component != nullptr &&
        std::find(_components.begin(), _components.end(), component) == _components.end()) {
        _components.push_back(component);
    }
}

void Physics3DWorld::removePhysics3DComponent(Physics3DComponent* component) {
    auto found = std::find(_components.begin(), _components.end(), component);
    if (found != _components.end()) {
        _components.erase(found);
    }
}

void Physics3DWorld::setGravity(const Vec3& gravity) {
    _engineWorld->setGravity(physics3d::toBtVector3(gravity));
}

Vec3 Physics3DWorld::getGravity() const {
    return physics3d::toVec3(_engineWorld->getGravity());
}

void Physics3DWorld::stepSimulate(float dt) {
    if (!_engineWorld) {
        return;
    }
    setGhostPairCallback();
    // By index: a sync moves nodes only, but a component list that changes must not leave a stale walk.
    for (size_t i = 0; i < _components.size(); ++i) {
        _components[i]->preSimulate();
    }
    // Bullet cuts dt into fixed steps. A dt shorter than one may run none, leaving body poses as
    // they were and carrying the time over, while time beyond kMaxSubSteps steps is dropped.
    _engineWorld->stepSimulation(dt, kMaxSubSteps, kFixedTimeStep);
    for (size_t i = 0; i < _components.size(); ++i) {
        _components[i]->postSimulate();
    }
    // Comes after the sync back, so callbacks see nodes already at their new poses.
    if (needCollisionChecking()) {
        collisionChecking();
    }
}

void Physics3DWorld::setGhostPairCallback() {
    if (!_needGhostPairCallbackChecking) {
        return;
    }
    const bool hasCollider = std::any_of(_objects.begin(), _objects.end(), [](const Physics3DObject* object) {
        return object->getObjType() == Physics3DObject::PhysicsObjType::Collider;
    });
    // Ghost objects keep their overlapping pairs up to date through this callback. It is installed
    // while at least one collider is registered and taken off otherwise.
    _engineWorld->getPairCache()->setInternalGhostPairCallback(hasCollider ? _ghostPairCallback.get()
                                                                           : nullptr);
    _needGhostPairCallbackChecking = false;
}

bool Physics3DWorld::needCollisionChecking() {
    // The answer is kept between steps: with one callback among many objects it stays true,
    // without another scan, until the flag is raised again.
    if (_needCollisionChecking) {
        _collisionCheckingFlag =
            std::any_of(_objects.begin(), _objects.end(),
                        [](const Physics3DObject* object) { return object->needCollisionCallback(); });
        _needCollisionChecking = false;
    }
    return _collisionCheckingFlag;
}

void Physics3DWorld::collisionChecking() {
    // The reports are gathered before any callback runs, each object held until the last call: a
    // callback that removes an object makes the engine free that object's manifolds, which the walk
    // would otherwise still read, and the world's release could free an object a later report names.
    std::vector<Physics3DCollisionInfo> reports;
    const int manifoldCount = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int pointCount = manifold->getNumContacts();
        // Bullet can keep a manifold for a pair that is near but not touching; such a pair has no
        // points and is not reported.
        if (pointCount == 0) {
            continue;
        }
        Physics3DObject* a = getPhysicsObject(manifold->getBody0());
        Physics3DObject* b = getPhysicsObject(manifold->getBody1());
        // One side with a callback is enough, and the report still names both objects.
        if (!(a && a->needCollisionCallback()) && !(b && b->needCollisionCallback())) {
            continue;
        }
        Physics3DCollisionInfo info;
        info.objA = a;
        info.objB = b;
        info.collisionPointList.reserve(size_t(pointCount));
        for (int p = 0; p < pointCount; ++p) {
            info.collisionPointList.push_back(toCollisionPoint(manifold->getContactPoint(p)));
        }
        // Balanced by the releases in the last loop, which walks the same reports.
        TS_SAFE_RETAIN(a);
        TS_SAFE_RETAIN(b);
        reports.push_back(std::move(info));
    }
    for (const Physics3DCollisionInfo& info : reports) {
        for (Physics3DObject* object : {info.objA, info.objB}) {
            // Asked again here because an earlier callback may have cleared this one. When both
            // sides want contacts, A is called before B with the same report.
            if (object && object->needCollisionCallback()) {
                // A copy: the callback may replace or clear itself while it runs.
                const Physics3DObject::CollisionCallbackFunc callback = object->getCollisionCallback();
                callback(info);
            }
        }
    }
    for (const Physics3DCollisionInfo& info : reports) {
        TS_SAFE_RELEASE(info.objA);
        TS_SAFE_RELEASE(info.objB);
    }
}

// A linear search, run twice for each manifold with contacts, so its cost grows with objects times
// manifolds. Null means the engine object belongs to nothing registered here.
Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* object) const {
    for (Physics3DObject* candidate : _objects) {
        if (candidate->getBtCollisionObject() == object) {
            return candidate;
        }
    }
    return nullptr;
}

void Physics3DWorld::setDebugDrawEnable(bool enabled) {
    // The drawer is made on first use and kept when drawing is switched off, so switching it on
    // again reuses its storage. The engine's drawer pointer is what marks drawing as enabled.
    if (enabled && !_debugDrawer) {
        _debugDrawer = std::make_unique<Physics3DDebugDrawer>();
    }
    _engineWorld->setDebugDrawer(enabled ? _debugDrawer.get() : nullptr);
}

bool Physics3DWorld::isDebugDrawEnabled() const {
    return _engineWorld && _engineWorld->getDebugDrawer() != nullptr;
}

void Physics3DWorld::debugDraw(Renderer* renderer) {
    if (!_debugDrawer || !isDebugDrawEnabled()) {
        return;
    }
    // Cleared first, or the lines of earlier frames would pile up. The engine's pass then refills
    // the drawer through its line functions before the draw is queued.
    _debugDrawer->clear();
    _engineWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

// The scene's setter lives with the world, so that the scene knows it only as a frame hook.
void Scene::setPhysics3DWorld(Physics3DWorld* world) {
    setFrameHook(_physics3DSlot, world, world);
    _physics3DWorld = world;
}

} // namespace tessel
