// Ties a physics object to its owner node: before each world step the node's world pose is copied to
// the object, after it the object's pose is copied back into the node's parent space.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Component.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
public:
    /// Which way the poses are copied around a step (bits).
    enum class PhysicsSyncFlag : uint8_t {
        None = 0,
        NodeToPhysics = 1, ///< before the step, the node's world pose to the object
        PhysicsToNode = 2, ///< after the step, the object's pose to the node
        NodeAndPhysics = 3,
    };

    /// The name the component is filed under in its node ("Physics3DComponent").
    static const std::string& getPhysics3DComponentName();

    /// A component driving `object` (retained; may be null and set later), whose pose is the node's
    /// pose offset by the translation and rotation given, in the node's space. Syncs both ways.
    /// Autoreleased; null when init fails.
    static Physics3DComponent* create(Physics3DObject* object, const Vec3& translateInPhysics = Vec3::ZERO,
                                      const Quaternion& rotInPhysics = Quaternion());

    /// Leaves the world (taking its object out with it) and releases the object.
    ~Physics3DComponent() override;

    /// Registers this component and its object with `world`, leaving any other world first. Nothing for
    /// null.
    void addToPhysicsWorld(Physics3DWorld* world);
    /// Takes this component and its object out of their world; nothing when in none.
    void removeFromPhysicsWorld();
    /// The world this component is registered with, or null. Not retained.
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

    /// Replaces the object (retained); in a world, the old object leaves it and the new one joins.
    void setPhysics3DObject(Physics3DObject* object);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj; }

    /// The object's offset from the node, in the node's space.
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);

    void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
    PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }

    /// Before the world's step: syncNodeToPhysics when asked for and there are an object and an owner.
    void preSimulate();
    /// After the world's step: syncPhysicsToNode when asked for and there are an object and an owner.
    void postSimulate();

    /// Puts the object at the owner's world pose (scale removed) times the offset. Skipped when an axis
    /// of the owner's world transform has no length (a node scaled by 0): it has no pose to give.
    void syncNodeToPhysics();
    /// Sets the owner's position and rotation, in its parent's space, from the object's pose; the
    /// owner's scale is kept. Skipped when the parent's world transform cannot be inverted (a parent
    /// scaled by 0): no position in that space stands for the object's.
    void syncPhysicsToNode();

protected:
    Physics3DComponent();
    bool initWith(Physics3DObject* object, const Vec3& translateInPhysics, const Quaternion& rotInPhysics);

private:
    friend class Physics3DWorld;

    bool hasSyncBit(PhysicsSyncFlag bit) const;

    Mat4 _invTransformInPhysics;
    Mat4 _transformInPhysics;
    Physics3DObject* _physics3DObj = nullptr;
    PhysicsSyncFlag _syncFlag = PhysicsSyncFlag::NodeAndPhysics;
    Physics3DWorld* _physicsWorld = nullptr;
};

} // namespace tessel
