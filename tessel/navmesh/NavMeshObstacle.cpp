/*
 * Keeps a node and its cylinder in a Detour tile cache in step. Once attach has supplied the mesh,
 * cache and obstacle reference, preUpdate can push the node's position to the cylinder and
 * postUpdate can pull it back, as the sync flag's bits choose. Without a cache or an owner, both
 * directions do nothing.
 */
#include "navmesh/NavMeshObstacle.h"

#include <recastnavigation/DetourTileCache.h>

#include <new>

#include "2d/Node.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "navmesh/NavMesh.h"

namespace tessel {

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    // Written as a negated comparison so that NaN is refused too; a test for <= 0 would let it
    // through.
    TS_FAIL_IF(!(radius > 0) || !(height > 0), nullptr, "navmesh: an obstacle of radius %g and height %g",
               double(radius), double(height));
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (obstacle && obstacle->init()) {
        obstacle->setName(kComponentName);
        obstacle->_radius = radius;
        obstacle->_height = height;
        obstacle->autorelease();
        return obstacle;
    }
    delete obstacle;
    return nullptr;
}

NavMeshObstacle::~NavMeshObstacle() {
    if (_navMesh != nullptr) {
        _navMesh->removeNavMeshObstacle(this);
    }
}

void NavMeshObstacle::setOwner(Node* owner) {
    // Leaving happens before the base class takes the null owner.
    if (owner == nullptr && _navMesh != nullptr) {
        _navMesh->removeNavMeshObstacle(this);
    }
    Component::setOwner(owner);
}

void NavMeshObstacle::attach(NavMesh* mesh, dtTileCache* tileCache, unsigned int obstacleID) {
    _navMesh = mesh;
    _tileCache = tileCache;
    _obstacleID = obstacleID;
}

void NavMeshObstacle::preUpdate(float) {
    if (_syncFlag & kNodeToNavigation) {
        syncToObstacle();
    }
}

void NavMeshObstacle::postUpdate(float) {
    if (_syncFlag & kNavigationToNode) {
        syncToNode();
    }
}

void NavMeshObstacle::syncToObstacle() {
    if (_tileCache == nullptr || _owner == nullptr) {
        return;
    }
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (obstacle == nullptr) {
        return;
    }
    // Elements 12 to 14 of the world matrix are its translation.
    const Mat4 world = _owner->getNodeToWorldTransform();
    const float position[3] = {world.m[12], world.m[13], world.m[14]};
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    // Exact comparison suits an unmoved node, which yields the same floats again. Without this
    // exit the cylinder would be replaced, and its tiles rebuilt, on every update.
    if (position[0] == cylinder.pos[0] && position[1] == cylinder.pos[1] && position[2] == cylinder.pos[2] &&
        cylinder.radius == _radius && cylinder.height == _height) {
        return;
    }
    // The tile cache moves nothing in place: the old cylinder goes and a new one comes.
    _tileCache->removeObstacle(_obstacleID);
    dtObstacleRef ref = 0;
    const dtStatus status = _tileCache->addObstacle(position, _radius, _height, &ref);
    if (dtStatusFailed(status)) {
        log("navmesh: the tile cache refused the moved obstacle at (%g, %g, %g) (status 0x%x)",
            double(position[0]), double(position[1]), double(position[2]), status);
    }
    _obstacleID = ref;
}

void NavMeshObstacle::syncToNode() {
    if (_tileCache == nullptr || _owner == nullptr) {
        return;
    }
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (obstacle == nullptr) {
        return;
    }
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    Vec3 position(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2]);
    // The cylinder is in world space but a node's position is relative to its parent. With an
    // unrotated, unscaled parent at (10, 0, 0), a cylinder at (12, 0, 0) puts the node at (2, 0,
    // 0).
    if (const Node* parent = _owner->getParent()) {
        parent->getWorldToNodeTransform().transformPoint(&position);
    }
    _owner->setPosition3D(position);
    _radius = cylinder.radius;
    _height = cylinder.height;
}

} // namespace tessel
