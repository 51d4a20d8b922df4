#include "navmesh/NavMesh.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <algorithm>
#include <new>

#include "2d/Node.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

namespace tessel {

namespace {

Vec3 worldPositionOf(const Node* node) {
    if (node == nullptr) {
        return Vec3();
    }
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

} // namespace

NavMesh::NavMesh() = default;

NavMesh* NavMesh::create(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                         const NavMeshBuildSettings& settings,
                         const std::vector<NavMeshOffMeshConnection>& connections) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->initWithTriangles(vertices, indices, settings, connections)) {
        mesh->autorelease();
        return mesh;
    }
    delete mesh;
    return nullptr;
}

NavMesh::~NavMesh() {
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
    TS_FAIL_IF(settings.maxAgents < 1 || !(settings.maxAgentRadius > 0), false,
               "navmesh: a crowd of %d agents of radius %g", settings.maxAgents,
               double(settings.maxAgentRadius));
    _connections = connections;
    if (!buildTileCache(vertices, indices, settings)) {
        return false;
    }
    _crowd = dtAllocCrowd();
    TS_FAIL_IF(_crowd == nullptr || !_crowd->init(settings.maxAgents, settings.maxAgentRadius, _navMesh),
               false, "navmesh: the crowd of %d agents did not initialise", settings.maxAgents);
    return true;
}

void NavMesh::compactLists() {
    _agentList.erase(std::remove(_agentList.begin(), _agentList.end(), nullptr), _agentList.end());
    _obstacleList.erase(std::remove(_obstacleList.begin(), _obstacleList.end(), nullptr),
                        _obstacleList.end());
}

void NavMesh::update(float dt) {
    // A move callback may drop the last reference to the mesh (its scene lets it go): keep it whole
    // until the frame is done. Members removed meanwhile leave null entries, so walk by index.
    retain();
    compactLists();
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
    if (_crowd != nullptr) {
        _crowd->update(dt, nullptr);
    }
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
    release();
}

bool NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    TS_FAIL_IF(agent == nullptr, false, "navmesh: no agent to add");
    if (agent->_navMesh == this) {
        return true;
    }
    TS_FAIL_IF(agent->_navMesh != nullptr, false, "navmesh: the agent is on another mesh");
    TS_FAIL_IF(_crowd == nullptr, false, "navmesh: no crowd to add the agent to");
    const Vec3 position = worldPositionOf(agent->getOwner());
    agent->_params.userData = nullptr;
    const int id = _crowd->addAgent(&position.x, &agent->_params);
    TS_FAIL_IF(id < 0, false, "navmesh: the crowd is full (%d agents)", _crowd->getAgentCount());
    agent->attach(this, _crowd, _navMeshQuery, id);
    // The crowd placed the agent and judged its state; the parameters it has are the agent's own.
    agent->_state = _crowd->getAgent(id)->state;
    agent->_needUpdateAgent = false;
    _agentList.push_back(agent);
    return true;
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    if (agent == nullptr || agent->_navMesh != this) {
        return;
    }
    if (_crowd != nullptr && agent->_agentID >= 0) {
        _crowd->removeAgent(agent->_agentID);
    }
    agent->attach(nullptr, nullptr, nullptr, -1);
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
    if (_tileCache != nullptr && obstacle->_obstacleID != 0) {
        _tileCache->removeObstacle(obstacle->_obstacleID);
    }
    obstacle->attach(nullptr, nullptr, 0);
    std::replace(_obstacleList.begin(), _obstacleList.end(), obstacle,
                 static_cast<NavMeshObstacle*>(nullptr));
}

} // namespace tessel
