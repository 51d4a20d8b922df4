// The component of a node that blocks a navigation mesh: an upright cylinder in the mesh's tile cache,
// moved with its node as its sync flags say.
#pragma once

#include <cstdint>

#include "2d/Component.h"

class dtTileCache;

namespace tessel {

class NavMesh;

class NavMeshObstacle : public Component {
public:
    /// Bits of the sync flag, as for agents.
    enum : uint8_t { kNodeToNavigation = 1, kNavigationToNode = 2, kNodeAndNavigation = 3 };

    static constexpr const char* kComponentName = "NavMeshObstacle";

    /// A new autoreleased obstacle named kComponentName with sync flag 1 (the node leads). Null with a
    /// log line for a radius or height that is not above 0.
    static NavMeshObstacle* create(float radius, float height);

    /// Leaves its mesh first.
    ~NavMeshObstacle() override;

    /// Leaves its mesh when the node lets it go.
    void setOwner(Node* owner) override;

    void preUpdate(float dt);
    void postUpdate(float dt);
    /// Re-adds the cylinder at the node's world position when the node moved or the size changed.
    void syncToObstacle();
    /// Puts the node (in its parent's space) where the cylinder is, and takes its size.
    void syncToNode();

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }
    void setSyncFlag(uint8_t flag) { _syncFlag = flag; }
    uint8_t getSyncFlag() const { return _syncFlag; }
    /// The tile cache's reference, 0 while off a mesh.
    unsigned int getObstacleID() const { return _obstacleID; }
    NavMesh* getNavMesh() const { return _navMesh; }

private:
    friend class NavMesh;

    NavMeshObstacle() = default;
    void attach(NavMesh* mesh, dtTileCache* tileCache, unsigned int obstacleID);

    float _radius = 0;
    float _height = 0;
    uint8_t _syncFlag = kNodeToNavigation;
    unsigned int _obstacleID = 0;
    dtTileCache* _tileCache = nullptr;
    NavMesh* _navMesh = nullptr;
};

} // namespace tessel
