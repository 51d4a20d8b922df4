// A scene's physics world: the engine's discrete dynamics world with the objects registered in it, the
// components that tie them to nodes, the contact report after each step and the debug drawing.
#pragma once

#include <memory>
#include <vector>

#include "2d/SceneFrameHook.h"
#include "base/Ref.h"
#include "math/Vec3.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace tessel {

class Physics3DComponent;
class Physics3DDebugDrawer;
class Physics3DObject;
class Renderer;

/// What a world is made with.
struct Physics3DWorldDes {
    /// In world units per second squared.
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    /// Installs a debug drawer from the start (setDebugDrawEnable).
    bool isDebugDrawEnabled = false;
};

class Physics3DWorld : public Ref, public SceneFrameHook {
public:
    /// The fixed sub-step of the engine world, in seconds, and the most sub-steps one frame takes: a
    /// slower frame loses simulated time rather than stepping ever more.
    static constexpr float kFixedTimeStep = 1.0f / 60.0f;
    static constexpr int kMaxSubSteps = 3;

    /// Autoreleased; null, logged, when the engine world cannot be made.
    static Physics3DWorld* create(const Physics3DWorldDes& des = Physics3DWorldDes());

    /// Removes and releases every object, detaches every component, then deletes the engine world.
    ~Physics3DWorld() override;

    /// Registers and retains the object and puts its engine object into the engine world. Nothing for
    /// null or an object already here; an object of another world is refused with a log line.
    void addPhysics3DObject(Physics3DObject* object);
    /// Takes the object out of the engine world and releases it; nothing when it is not here.
    void removePhysics3DObject(Physics3DObject* object);
    void removeAllPhysics3DObjects();
    /// The registered objects in order of registration.
    const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objects; }

    /// The components synchronised around each step, in order of registration; not retained (a
    /// component leaves the list when it is destroyed). Physics3DComponent::addToPhysicsWorld and
    /// removeFromPhysicsWorld call these.
    void addPhysics3DComponent(Physics3DComponent* component);
    void removePhysics3DComponent(Physics3DComponent* component);
    const std::vector<Physics3DComponent*>& getPhysicsComponents() const { return _components; }

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    /// Once per frame (the scene calls it): the node-to-physics syncs, up to kMaxSubSteps fixed steps
    /// covering `dt` seconds, the physics-to-node syncs, then the collision callbacks of every contact
    /// manifold. Nothing without an engine world.
    void stepSimulate(float dt);

    /// Installs (creating it on first use) or removes the debug drawer.
    void setDebugDrawEnable(bool enabled);
    /// True when the engine world has a debug drawer installed.
    bool isDebugDrawEnabled() const;
    /// Queues the engine's debug lines as one custom command: the scene calls it after all its cameras,
    /// with the projection stack holding the view-projection to draw with. Nothing without a drawer.
    void debugDraw(Renderer* renderer);
    /// The drawer, or null when debug drawing was never enabled.
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer.get(); }

    // The scene's frame hook (Scene::setPhysics3DWorld): stepSimulate, the debug flag and debugDraw.
    void stepFrame(float dt) override { stepSimulate(dt); }
    bool isFrameDebugDrawEnabled() const override { return isDebugDrawEnabled(); }
    void drawFrameDebug(Renderer* renderer) override { debugDraw(renderer); }

    /// Installs the engine's ghost-pair callback when some object is a collider (colliders need it to
    /// keep their overlapping pairs), else none. Only when the object list changed since the last call.
    void setGhostPairCallback();
    /// Whether some object has a collision callback; recomputed only after a change.
    bool needCollisionChecking();
    /// Tells the world that an object's collision callback changed.
    void setNeedCollisionChecking() { _needCollisionChecking = true; }
    /// Calls the collision callbacks for each contact manifold with at least one point, in the
    /// dispatcher's order: the first object's callback, then the second's.
    void collisionChecking();
    /// The registered object whose engine object is `object`, or null.
    Physics3DObject* getPhysicsObject(const btCollisionObject* object) const;

    /// The engine's world, for what the glue does not wrap (constraints, ray tests).
    btDiscreteDynamicsWorld* getEngineWorld() const { return _engineWorld.get(); }

private:
    Physics3DWorld();
    bool init(const Physics3DWorldDes& des);

    std::vector<Physics3DObject*> _objects;
    std::vector<Physics3DComponent*> _components;
    bool _collisionCheckingFlag = false;
    bool _needCollisionChecking = false;
    bool _needGhostPairCallbackChecking = false;

    // Declared in the order of construction; members are destroyed in reverse, the world first.
    std::unique_ptr<btDefaultCollisionConfiguration> _collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btGhostPairCallback> _ghostPairCallback;
    std::unique_ptr<btDiscreteDynamicsWorld> _engineWorld;
    std::unique_ptr<Physics3DDebugDrawer> _debugDrawer;
};

} // namespace tessel
