// The component of a node that walks on a navigation mesh: a crowd agent that the node feeds and
// follows, as its sync flags say.
#pragma once

#include <recastnavigation/DetourCrowd.h>

#include <cstdint>
#include <functional>

#include "2d/Component.h"
#include "math/Vec3.h"

namespace tessel {

class NavMesh;

/// What the crowd needs of one walker. Lengths in world units, times in seconds.
struct NavMeshAgentParam {
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    /// How far around the agent the crowd looks for neighbours and obstacles to steer around.
    float collisionQueryRange = 6.0f;
    /// How far ahead the corridor is shortened by visibility.
    float pathOptimizationRange = 15.0f;
    /// How strongly agents keep apart.
    float separationWeight = 2.0f;
    /// DT_CROWD_* flags; all of them by default.
    uint8_t updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                          DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    /// The crowd's avoidance setting (0 to 7) and query filter (0 to 15).
    uint8_t obstacleAvoidanceType = 3;
    uint8_t queryFilterType = 0;
};

class NavMeshAgent : public Component {
public:
    /// Bits of the sync flag.
    enum : uint8_t {
        kNodeToNavigation = 1, ///< the node's world position goes to the crowd before its update
        kNavigationToNode = 2, ///< the crowd's position (and heading) comes back to the node after it
        kNodeAndNavigation = 3,
    };

    /// Crowd states as the crowd numbers them.
    enum : uint8_t { kStateInvalid = 0, kStateWalking = 1, kStateOffMesh = 2 };

    /// Called every frame while the agent is on the mesh with the seconds since the last move request.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float secondsSinceMove)>;

    /// The name the component is filed under on its node.
    static constexpr const char* kComponentName = "NavMeshAgent";

    /// A new autoreleased agent named kComponentName, sync flag 3, no auto-orientation, reference axis
    /// +z.
    static NavMeshAgent* create(const NavMeshAgentParam& param = NavMeshAgentParam());

    /// Leaves its mesh first.
    ~NavMeshAgent() override;

    /// Leaves its mesh when the node lets it go: the mesh keeps no pointer to a component without a node.
    void setOwner(Node* owner) override;

    /// Asks the crowd to walk to `destination` (world space) on the next update; `callback` replaces the
    /// one set before.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);

    /// The per-frame halves NavMesh::update calls around the crowd's step.
    void preUpdate(float dt);
    void postUpdate(float dt);
    /// Node to crowd: the node's world position and, when changed, the parameters and state.
    void syncToAgent();
    /// Crowd to node: the position in the parent's space, the state, the heading when auto-orienting.
    void syncToNode();

    void setSyncFlag(uint8_t flag) { _syncFlag = flag; }
    uint8_t getSyncFlag() const { return _syncFlag; }
    /// Turns the node along its velocity, measured from `rotationRefAxis` (its forward axis).
    void setAutoOrientation(bool enabled) { _needAutoOrientation = enabled; }
    bool isAutoOrientation() const { return _needAutoOrientation; }
    void setOrientationRefAxis(const Vec3& axis) { _rotationRefAxis = axis; }
    const Vec3& getOrientationRefAxis() const { return _rotationRefAxis; }

    // Parameters: a change reaches the crowd agent on the next node-to-crowd sync.
    void setRadius(float radius);
    float getRadius() const { return _params.radius; }
    void setHeight(float height);
    float getHeight() const { return _params.height; }
    void setMaxSpeed(float speed);
    float getMaxSpeed() const { return _params.maxSpeed; }
    void setMaxAcceleration(float acceleration);
    float getMaxAcceleration() const { return _params.maxAcceleration; }
    void setSeparationWeight(float weight);
    float getSeparationWeight() const { return _params.separationWeight; }
    void setObstacleAvoidanceType(uint8_t type);
    uint8_t getObstacleAvoidanceType() const { return _params.obstacleAvoidanceType; }

    /// The crowd agent's velocity in world space; zero while off a mesh.
    Vec3 getCurrentVelocity() const;
    uint8_t getState() const { return _state; }
    const Vec3& getDestination() const { return _destination; }
    /// The crowd index, -1 while off a mesh.
    int getAgentID() const { return _agentID; }
    NavMesh* getNavMesh() const { return _navMesh; }

private:
    friend class NavMesh;

    NavMeshAgent() = default;
    /// Set by the mesh when the agent joins (all three) or leaves (null, -1).
    void attach(NavMesh* mesh, dtCrowd* crowd, dtNavMeshQuery* query, int agentID);
    const dtCrowdAgent* crowdAgent() const;
    void orientAlong(const Vec3& velocityInParent);

    MoveCallback _moveCallback;
    dtCrowdAgentParams _params{};
    uint8_t _syncFlag = kNodeAndNavigation;
    Vec3 _destination;
    Vec3 _rotationRefAxis{0, 0, 1};
    uint8_t _state = kStateInvalid;
    bool _needAutoOrientation = false;
    int32_t _agentID = -1;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _totalTimeAfterMove = 0;
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    NavMesh* _navMesh = nullptr;
};

} // namespace tessel
