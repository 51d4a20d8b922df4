/*
 * Carries state between a scene node and its crowd agent around each crowd step. Before the step,
 * preUpdate reports to the move callback, writes the node's position and changed parameters into
 * the agent, then hands a pending destination to the crowd; after it, postUpdate brings position,
 * state and heading back. The setters and move only record values and raise flags, so they work
 * off a mesh too and take effect in a later preUpdate. The crowd, query and index are borrowed
 * from the mesh through attach, and crowd access is guarded by a null check.
 */
#include "navmesh/NavMeshAgent.h"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Node.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "navmesh/NavMesh.h"

namespace tessel {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is handed to Detour as three floats");

namespace {

// Speeds at or below this on every axis leave the heading alone: a standing agent jitters.
constexpr float kTurnSpeed = 0.3f;

// A node without a parent already has its position in world space, so the identity stands in for
// the missing parent.
Mat4 parentWorldToNode(Node* node) {
    const Node* parent = node->getParent();
    return parent != nullptr ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
}

} // namespace

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (agent && agent->init()) {
        agent->setName(kComponentName);
        agent->_params.radius = param.radius;
        agent->_params.height = param.height;
        agent->_params.maxAcceleration = param.maxAcceleration;
        agent->_params.maxSpeed = param.maxSpeed;
        agent->_params.collisionQueryRange = param.collisionQueryRange;
        agent->_params.pathOptimizationRange = param.pathOptimizationRange;
        agent->_params.separationWeight = param.separationWeight;
        agent->_params.updateFlags = param.updateFlags;
        agent->_params.obstacleAvoidanceType = param.obstacleAvoidanceType;
        agent->_params.queryFilterType = param.queryFilterType;
        agent->_params.userData = nullptr;
        agent->autorelease();
        return agent;
    }
    delete agent;
    return nullptr;
}

NavMeshAgent::~NavMeshAgent() {
    if (_navMesh != nullptr) {
        _navMesh->removeNavMeshAgent(this);
    }
}

// Leaving comes before the base call, while _owner still holds the node.
void NavMeshAgent::setOwner(Node* owner) {
    if (owner == nullptr && _navMesh != nullptr) {
        _navMesh->removeNavMeshAgent(this);
    }
    Component::setOwner(owner);
}

void NavMeshAgent::attach(NavMesh* mesh, dtCrowd* crowd, dtNavMeshQuery* query, int agentID) {
    _navMesh = mesh;
    _crowd = crowd;
    _navMeshQuery = query;
    _agentID = agentID;
}

// The crowd keeps its agents in a fixed array and returns a slot even when nobody uses it, so the
// active flag decides whether the agent counts.
const dtCrowdAgent* NavMeshAgent::crowdAgent() const {
    if (_crowd == nullptr) {
        return nullptr;
    }
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    return agent != nullptr && agent->active ? agent : nullptr;
}

void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
}

void NavMeshAgent::setRadius(float radius) {
    _params.radius = radius;
    _needUpdateAgent = true;
}

void NavMeshAgent::setHeight(float height) {
    _params.height = height;
    _needUpdateAgent = true;
}

void NavMeshAgent::setMaxSpeed(float speed) {
    _params.maxSpeed = speed;
    _needUpdateAgent = true;
}

void NavMeshAgent::setMaxAcceleration(float acceleration) {
    _params.maxAcceleration = acceleration;
    _needUpdateAgent = true;
}

void NavMeshAgent::setSeparationWeight(float weight) {
    _params.separationWeight = weight;
    _needUpdateAgent = true;
}

void NavMeshAgent::setObstacleAvoidanceType(uint8_t type) {
    _params.obstacleAvoidanceType = type;
    _needUpdateAgent = true;
}

Vec3 NavMeshAgent::getCurrentVelocity() const {
    const dtCrowdAgent* agent = crowdAgent();
    return agent != nullptr ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3();
}

void NavMeshAgent::preUpdate(float dt) {
    // The callback may take the component off its node, and that may free it.
    retain();
    if (_state != kStateInvalid) {
        _totalTimeAfterMove += dt;
        if (_moveCallback) {
            // Runs a copy because the callback may call move, which would replace the stored
            // function while it is still executing.
            const MoveCallback callback = _moveCallback;
            callback(this, _totalTimeAfterMove);
        }
    }
    if (_syncFlag & kNodeToNavigation) {
        syncToAgent();
    }
    // While the agent crosses an off-mesh connection the request stays pending and is tried again
    // on later frames.
    if (_needMove && _crowd != nullptr && _navMeshQuery != nullptr && _state != kStateOffMesh) {
        _state = kStateWalking;
        _totalTimeAfterMove = 0;
        dtPolyRef polygon = 0;
        Vec3 nearest = _destination;
        _navMeshQuery->findNearestPoly(&_destination.x, _crowd->getQueryExtents(), _crowd->getFilter(0),
                                       &polygon, &nearest.x);
        if (polygon == 0) {
            log("navmesh: no polygon near the destination (%g, %g, %g)", double(_destination.x),
                double(_destination.y), double(_destination.z));
        }
        _crowd->requestMoveTarget(_agentID, polygon, &nearest.x);
        // Cleared whatever the search found, so a destination off the mesh is logged once and not
        // on every frame.
        _needMove = false;
    }
    release();
}

void NavMeshAgent::postUpdate(float) {
    if (_syncFlag & kNavigationToNode) {
        syncToNode();
    }
}

void NavMeshAgent::syncToAgent() {
    if (_crowd == nullptr || _owner == nullptr) {
        return;
    }
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    if (agent == nullptr || !agent->active) {
        return;
    }
    const Mat4 world = _owner->getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of the column-major matrix, which is the node's world
    // position.
    agent->npos[0] = world.m[12];
    agent->npos[1] = world.m[13];
    agent->npos[2] = world.m[14];
    if (_needUpdateAgent) {
        _params.userData = nullptr;
        agent->params = _params;
        agent->state = _state;
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode() {
    const dtCrowdAgent* agent = crowdAgent();
    if (agent == nullptr || _owner == nullptr) {
        return;
    }
    // The crowd works in world space and the node in its parent's. Under an unrotated, unscaled
    // parent at (10, 0, 0), an agent at (12, 0, 3) puts the node at (2, 0, 3).
    const Mat4 toParent = parentWorldToNode(_owner);
    Vec3 position;
    toParent.transformPoint(Vec3(agent->npos[0], agent->npos[1], agent->npos[2]), &position);
    _owner->setPosition3D(position);
    _state = agent->state;
    // Each axis is tested alone: (0.25, 0, 0.25) keeps the old heading although its length is
    // about 0.35, while (0.4, 0, 0) turns the node.
    if (_needAutoOrientation &&
        (std::fabs(agent->vel[0]) > kTurnSpeed || std::fabs(agent->vel[1]) > kTurnSpeed ||
         std::fabs(agent->vel[2]) > kTurnSpeed)) {
        Vec3 velocity;
        toParent.transformVector(Vec3(agent->vel[0], agent->vel[1], agent->vel[2]), &velocity);
        orientAlong(velocity);
    }
}

// Replaces the node's rotation with the one that takes the reference axis onto the heading. With
// forward +z and heading +x the dot product is 0, the angle 90 degrees and the axis +y.
void NavMeshAgent::orientAlong(const Vec3& velocityInParent) {
    const Vec3 forward = _rotationRefAxis.getNormalized();
    const Vec3 heading = velocityInParent.getNormalized();
    // Rounding can put the dot product of two unit vectors just past 1, where acos gives NaN.
    const float cosine = std::clamp(Vec3::dot(forward, heading), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    Vec3 axis;
    Vec3::cross(forward, heading, &axis);
    // A vanishing cross product means the vectors are parallel, and the sign of the cosine tells
    // same direction from opposite.
    if (axis.lengthSquared() < 1e-12f) {
        if (cosine > 0) {
            _owner->setRotationQuat(Quaternion::identity());
            return;
        }
        // Heading straight back: any axis across the forward one turns it; the cross product gives none.
        Vec3::cross(forward, std::fabs(forward.y) < 0.9f ? Vec3::UNIT_Y : Vec3::UNIT_X, &axis);
    }
    _owner->setRotationQuat(Quaternion(axis, angle));
}

} // namespace tessel
