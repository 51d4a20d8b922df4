/*
 * Owns the Detour navigation mesh, its query, tile cache and crowd, and keeps the agents and
 * obstacles placed on them in step. create builds the Detour objects; adding a member registers it
 * with the crowd or tile cache and hands it the id through attach. Each update lets the members
 * act, advances the crowd and then the tile cache, and lets the members act again. Removal blanks
 * list entries instead of erasing them, because it can happen while update walks the lists;
 * compactLists drops the blanks later.
 */
#include "navmesh/NavMesh.h"

#include <recastnavigation/DebugDraw.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourDebugDraw.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <algorithm>
#include <new>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

namespace tessel {

namespace {

// A member without an owner node is placed at the world origin.
Vec3 worldPositionOf(const Node* node) {
    if (node == nullptr) {
        return Vec3();
    }
    const Mat4 world = node->getNodeToWorldTransform();
    // Elements 12 to 14 of the node-to-world matrix hold its translation.
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// The debug colours of a crowd agent's target state.
unsigned int targetStateColour(unsigned char targetState, int alpha) {
    switch (targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duRGBA(208, 192, 224, alpha);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duRGBA(173, 109, 237, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duRGBA(141, 237, 109, alpha);
    default: // none, valid
        return duRGBA(220, 220, 220, alpha);
    }
}

// Yellow while being processed, orange once in place, red while being removed; other states get a
// fully transparent colour.
unsigned int obstacleStateColour(unsigned char state) {
    switch (state) {
    case DT_OBSTACLE_PROCESSING:
        return duRGBA(255, 255, 0, 128);
    case DT_OBSTACLE_PROCESSED:
        return duRGBA(255, 192, 0, 192);
    case DT_OBSTACLE_REMOVING:
        return duRGBA(220, 0, 0, 128);
    default:
        return duRGBA(0, 0, 0, 0);
    }
}

} // namespace

NavMesh::NavMesh() = default;

NavMesh* NavMesh::create(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                         const NavMeshBuildSettings& settings,
                         const std::vector<NavMeshOffMeshConnection>& connections) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->initWithTriangles(vertices, indices, settings, connections)) {
        // The caller gets an autoreleased mesh and must retain it to keep it.
        mesh->autorelease();
        return mesh;
    }
    // Also the cleanup for a half-built mesh: initWithTriangles returns early without freeing, and
    // the destructor releases what had been made.
    delete mesh;
    return nullptr;
}

NavMesh::~NavMesh() {
    // Members can outlive the mesh, so each is cut loose from the Detour objects freed below. They
    // are not removed from the crowd or tile cache one by one, since both go as a whole.
    for (NavMeshAgent* agent : _agentList) {
        if (agent != nullptr) {
            agent->attach(nullptr, nullptr, nullptr, -1);
        }
    }
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (obstacle != nullptr) {
            obstacle->attach(nullptr, nullptr, 0);
        }
    }
    // The crowd was initialised with _navMesh, so it is freed first and the mesh last.
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_navMeshQuery);
    dtFreeTileCache(_tileCache);
    dtFreeNavMesh(_navMesh);
}

bool NavMesh::initWithTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                const NavMeshBuildSettings& settings,
                                const std::vector<NavMeshOffMeshConnection>& connections) {
    TS_FAIL_IF(int(connections.size()) > kMaxOffMeshConnections, false,
               "navmesh: %zu off-mesh connections, at most %d", connections.size(), kMaxOffMeshConnections);
    // Written as !(radius > 0) so that a NaN radius is refused as well as zero and negative ones.
    TS_FAIL_IF(settings.maxAgents < 1 || !(settings.maxAgentRadius > 0), false,
               "navmesh: a crowd of %d agents of radius %g", settings.maxAgents,
               double(settings.maxAgentRadius));
    // buildTileCache is not passed the connections, and drawOffMeshConnections reads this copy
    // later.
    _connections = connections;
    if (!buildTileCache(vertices, indices, settings)) {
        return false;
    }
    // The crowd comes after the tile cache build because its init needs the finished _navMesh.
    _crowd = dtAllocCrowd();
    TS_FAIL_IF(_crowd == nullptr || !_crowd->init(settings.maxAgents, settings.maxAgentRadius, _navMesh),
               false, "navmesh: the crowd of %d agents did not initialise", settings.maxAgents);
    return true;
}

// Shifts the live entries together, keeping their order. It must not run while a loop walks either
// list, since indices would then skip members; update and debugDraw call it before their loops.
void NavMesh::compactLists() {
    _agentList.erase(std::remove(_agentList.begin(), _agentList.end(), nullptr), _agentList.end());
    _obstacleList.erase(std::remove(_obstacleList.begin(), _obstacleList.end(), nullptr),
                        _obstacleList.end());
}

// The scene's setter lives with the mesh, so that the scene knows it only as a frame hook.
void Scene::setNavMesh(NavMesh* navMesh) {
    // Setting the same mesh again leaves the registered hook alone.
    if (navMesh == _navMesh) {
        return;
    }
    setFrameHook(_navMeshSlot, navMesh, navMesh);
    _navMesh = navMesh;
}

void NavMesh::update(float dt) {
    // A move callback may drop the last reference to the mesh (its scene lets it go): keep it whole
    // until the frame is done. Members removed meanwhile leave null entries, so walk by index.
    retain();
    compactLists();
    // The size is read again on each pass, so a member added by a callback is visited too, and a
    // reallocation of the vector does no harm to an index.
    for (size_t i = 0; i < _agentList.size(); ++i) {
        if (NavMeshAgent* agent = _agentList[i]) {
            agent->preUpdate(dt);
        }
    }
    for (size_t i = 0; i < _obstacleList.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleList[i]) {
            obstacle->preUpdate(dt);
        }
    }
    // The crowd moves after every preUpdate and before any postUpdate, so changes made in
    // preUpdate count in this frame and postUpdate sees the new positions.
    if (_crowd != nullptr) {
        _crowd->update(dt, nullptr);
    }
    // Obstacle requests are worked off here and the affected tiles of _navMesh rebuilt. As the
    // crowd has already stepped, it meets the changed tiles in the next update.
    if (_tileCache != nullptr) {
        _tileCache->update(dt, _navMesh);
    }
    for (size_t i = 0; i < _agentList.size(); ++i) {
        if (NavMeshAgent* agent = _agentList[i]) {
            agent->postUpdate(dt);
        }
    }
    for (size_t i = 0; i < _obstacleList.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleList[i]) {
            obstacle->postUpdate(dt);
        }
    }
    // Balances the retain above. It may destroy the mesh, so no member may be touched after it.
    release();
}

void NavMesh::debugDraw(Renderer* renderer) {
    if (!_isDebugDrawEnabled || renderer == nullptr) {
        return;
    }
    compactLists();
    // Drawing calls gather in _debugDraw and reach the renderer in the final draw, so last frame's
    // shapes must go first.
    _debugDraw.clear();
    drawObstacles();
    // Obstacles are recorded with depth writes on; the mesh, agents and connections that follow
    // are overlays that should not hide one another through the depth buffer.
    _debugDraw.depthMask(false);
    if (_navMesh != nullptr && _navMeshQuery != nullptr) {
        // The query is needed for the closed-list flag, which marks the polygons its latest search
        // visited.
        duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                         DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    }
    drawAgents();
    drawOffMeshConnections();
    _debugDraw.depthMask(true);
    _debugDraw.draw(renderer);
}

void NavMesh::drawObstacles() {
    if (_tileCache == nullptr) {
        return;
    }
    // The count covers the slots of the tile cache, used or not, hence the test for empty ones.
    for (int i = 0; i < _tileCache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* obstacle = _tileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY) {
            continue;
        }
        float bmin[3];
        float bmax[3];
        _tileCache->getObstacleBounds(obstacle, bmin, bmax);
        const unsigned int colour = obstacleStateColour(obstacle->state);
        // The cylinder is fitted into the obstacle's bounding box, and the wire outline repeats it
        // in a darker shade.
        duDebugDrawCylinder(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], colour);
        duDebugDrawCylinderWire(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2],
                                duDarkenCol(colour), 2.0f);
    }
}

void NavMesh::drawAgents() {
    if (_crowd == nullptr) {
        return;
    }
    // Two passes: the feet of every agent first, then the heads and velocities over them.
    for (NavMeshAgent* agent : _agentList) {
        const dtCrowdAgent* crowdAgent = agent != nullptr ? _crowd->getAgent(agent->getAgentID()) : nullptr;
        // Crowd slots are reused, so a slot's data means something only while it is active.
        if (crowdAgent == nullptr || !crowdAgent->active) {
            continue;
        }
        const float* p = crowdAgent->npos;
        const float r = agent->getRadius();
        const float h = agent->getHeight();
        duDebugDrawCircle(&_debugDraw, p[0], p[1], p[2], r, duRGBA(0, 0, 0, 32), 2.0f);
        // The body starts a tenth of the radius above the ground, clear of the foot circle: radius
        // 0.5 and height 2 at y = 0 span 0.05 to 2.
        duDebugDrawCylinder(&_debugDraw, p[0] - r, p[1] + r * 0.1f, p[2] - r, p[0] + r, p[1] + h, p[2] + r,
                            targetStateColour(crowdAgent->targetState, 128));
    }
    for (NavMeshAgent* agent : _agentList) {
        const dtCrowdAgent* crowdAgent = agent != nullptr ? _crowd->getAgent(agent->getAgentID()) : nullptr;
        if (crowdAgent == nullptr || !crowdAgent->active) {
            continue;
        }
        const float* p = crowdAgent->npos;
        const float* v = crowdAgent->vel;
        const float r = crowdAgent->params.radius;
        const float h = crowdAgent->params.height;
        duDebugDrawCircle(&_debugDraw, p[0], p[1] + h, p[2], r,
                          targetStateColour(crowdAgent->targetState, 192), 2.0f);
        // The arrow starts at head height and adds the velocity, so its tip marks where one second
        // at that speed would lead. It has a head only at the tip (sizes 0 and 0.4).
        duDebugDrawArrow(&_debugDraw, p[0], p[1] + h, p[2], p[0] + v[0], p[1] + h + v[1], p[2] + v[2], 0.0f,
                         0.4f, duRGBA(0, 0, 0, 160), 2.0f);
    }
}

void NavMesh::drawOffMeshConnections() {
    const unsigned int endColour = duRGBA(0, 0, 0, 64);
    // One line batch holds every connection: the duAppend helpers only add vertices and need an
    // open batch.
    _debugDraw.begin(DU_DRAW_LINES, 2.0f);
    for (const NavMeshOffMeshConnection& connection : _connections) {
        const Vec3& s = connection.start;
        const Vec3& e = connection.end;
        _debugDraw.vertex(s.x, s.y, s.z, endColour);
        _debugDraw.vertex(s.x, s.y + 0.2f, s.z, endColour);
        _debugDraw.vertex(e.x, e.y, e.z, endColour);
        _debugDraw.vertex(e.x, e.y + 0.2f, e.z, endColour);
        duAppendCircle(&_debugDraw, s.x, s.y + 0.1f, s.z, connection.radius, endColour);
        duAppendCircle(&_debugDraw, e.x, e.y + 0.1f, e.z, connection.radius, endColour);
        // The two sizes are the arrowheads at start and end; a one-way link has 0 at the start, so
        // it points only towards its end.
        duAppendArc(&_debugDraw, s.x, s.y, s.z, e.x, e.y, e.z, 0.25f,
                    connection.isBidirectional ? 0.6f : 0.0f, 0.6f, duRGBA(192, 0, 128, 192));
    }
    _debugDraw.end();
}

bool NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    TS_FAIL_IF(agent == nullptr, false, "navmesh: no agent to add");
    // Adding a member twice succeeds without a second crowd slot. One on another mesh is refused
    // below and must be removed there first.
    if (agent->_navMesh == this) {
        return true;
    }
    TS_FAIL_IF(agent->_navMesh != nullptr, false, "navmesh: the agent is on another mesh");
    TS_FAIL_IF(_crowd == nullptr, false, "navmesh: no crowd to add the agent to");
    const Vec3 position = worldPositionOf(agent->getOwner());
    agent->_params.userData = nullptr;
    // Detour reads three floats from this address, so Vec3 must keep x, y and z adjacent and in
    // that order. The result is the slot index, or -1 when none is free.
    const int id = _crowd->addAgent(&position.x, &agent->_params);
    TS_FAIL_IF(id < 0, false, "navmesh: the crowd is full (%d agents)", _crowd->getAgentCount());
    agent->attach(this, _crowd, _navMeshQuery, id);
    // The crowd placed the agent and judged its state; the parameters it has are the agent's own.
    agent->_state = _crowd->getAgent(id)->state;
    agent->_needUpdateAgent = false;
    // An agent must be removed before it is destroyed, or the next update would call into a dead
    // object.
    _agentList.push_back(agent);
    return true;
}

// Does nothing for null or for an agent of another mesh, so a repeated removal is harmless.
void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    if (agent == nullptr || agent->_navMesh != this) {
        return;
    }
    // The crowd slot is released first, while the agent still knows its id; attach then clears the
    // link.
    if (_crowd != nullptr && agent->_agentID >= 0) {
        _crowd->removeAgent(agent->_agentID);
    }
    agent->attach(nullptr, nullptr, nullptr, -1);
    // A null is written in place of the agent so that a running update keeps its indices.
    std::replace(_agentList.begin(), _agentList.end(), agent, static_cast<NavMeshAgent*>(nullptr));
}

bool NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    TS_FAIL_IF(obstacle == nullptr, false, "navmesh: no obstacle to add");
    if (obstacle->_navMesh == this) {
        return true;
    }
    TS_FAIL_IF(obstacle->_navMesh != nullptr, false, "navmesh: the obstacle is on another mesh");
    TS_FAIL_IF(_tileCache == nullptr, false, "navmesh: no tile cache to add the obstacle to");
    const Vec3 position = worldPositionOf(obstacle->getOwner());
    dtObstacleRef ref = 0;
    // This only queues the obstacle; tiles are cut when update runs the tile cache. It can fail
    // when the obstacle slots or the request queue are full, and the obstacle then stays
    // unattached.
    const dtStatus status =
        _tileCache->addObstacle(&position.x, obstacle->getRadius(), obstacle->getHeight(), &ref);
    TS_FAIL_IF(dtStatusFailed(status), false,
               "navmesh: the tile cache refused an obstacle at (%g, %g, %g) (status 0x%x)",
               double(position.x), double(position.y), double(position.z), status);
    obstacle->attach(this, _tileCache, ref);
    _obstacleList.push_back(obstacle);
    return true;
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (obstacle == nullptr || obstacle->_navMesh != this) {
        return;
    }
    // Reference 0 is Detour's null obstacle. The removal is queued too, so the ground opens again
    // in a later tile cache update.
    if (_tileCache != nullptr && obstacle->_obstacleID != 0) {
        _tileCache->removeObstacle(obstacle->_obstacleID);
    }
    obstacle->attach(nullptr, nullptr, 0);
    std::replace(_obstacleList.begin(), _obstacleList.end(), obstacle,
                 static_cast<NavMeshObstacle*>(nullptr));
}

} // namespace tessel
