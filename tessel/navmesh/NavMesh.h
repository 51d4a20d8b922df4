// A navigation mesh built at run time from triangles (Recast into a tiled Detour mesh with a tile
// cache), with the crowd that walks agents over it and the obstacles that cut holes in it. A scene owns
// at most one and steps it once per frame after its physics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "2d/SceneFrameHook.h"
#include "base/Ref.h"
#include "math/Vec3.h"
#include "navmesh/NavMeshDebugDraw.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;
struct dtTileCacheAlloc;
struct dtTileCacheCompressor;
struct dtTileCacheMeshProcess;

namespace tessel {

class NavMeshAgent;
class NavMeshObstacle;
class Renderer;

/// How the triangles are voxelised and what the crowd can hold. Lengths in world units (y is up).
struct NavMeshBuildSettings {
    /// Voxel size across (x, z) and up (y): smaller follows edges closer and costs memory and time.
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    /// The walker the mesh is shrunk for: its height, radius, the step it climbs and the slope it takes.
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentMaxClimb = 0.9f;
    float agentMaxSlopeDegrees = 45.0f;
    /// Regions smaller than this many cells are dropped; up to the merge size they join a neighbour.
    int regionMinSize = 8;
    int regionMergeSize = 20;
    /// Polygon outlines: the longest border edge and how far it may stray from the voxel outline.
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    /// Height detail: sample spacing in cells and the largest height error left.
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
    /// Cells per tile side; a tile cache layer holds at most 255 cells with its border.
    int tileSizeInCells = 48;
    /// Obstacles the tile cache holds at once.
    int maxObstacles = 128;
    /// Agents the crowd holds at once, and the largest agent radius it avoids with.
    int maxAgents = 128;
    float maxAgentRadius = 2.0f;
};

/// A link the mesh itself cannot see, such as a jump down a ledge.
struct NavMeshOffMeshConnection {
    Vec3 start;
    Vec3 end;
    float radius = 0.5f;
    bool isBidirectional = true;
};

class NavMesh : public Ref, public SceneFrameHook {
public:
    /// Connections a mesh keeps; more are refused at creation.
    static constexpr int kMaxOffMeshConnections = 256;

    /// Builds the mesh from `vertices` and the triangles of `indices` (three a triangle; a triangle is
    /// walkable when (v1 - v0) x (v2 - v0) points up, within the slope). Null with a log line when the input
    /// is empty, an index is out of range, the settings are unusable or Recast/Detour fail.
    static NavMesh* create(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                           const NavMeshBuildSettings& settings = NavMeshBuildSettings(),
                           const std::vector<NavMeshOffMeshConnection>& connections = {});

    /// Agents and obstacles still on the mesh are let go first: they keep no pointer into it.
    ~NavMesh() override;

    /// One frame (seconds): agents and obstacles copy their nodes in, the crowd and the tile cache
    /// step, then agents and obstacles copy the result out to their nodes. Main thread.
    void update(float dt);

    /// Queues the debug view (obstacles, the mesh, agents, off-mesh connections) as one custom command;
    /// nothing while debug drawing is off. Call during a camera's visit, with its projection loaded.
    void debugDraw(Renderer* renderer);
    void setDebugDrawEnable(bool enabled) { _isDebugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }
    /// The collector the last debugDraw filled.
    const NavMeshDebugDraw& getDebugDrawer() const { return _debugDraw; }

    // The scene's frame hook (Scene::setNavMesh): update, the debug flag and debugDraw.
    void stepFrame(float dt) override { update(dt); }
    bool isFrameDebugDrawEnabled() const override { return isDebugDrawEnabled(); }
    void drawFrameDebug(Renderer* renderer) override { debugDraw(renderer); }

    /// Puts the agent's node on the mesh at its world position with the agent's parameters. False with
    /// a log line when the crowd is full or the agent is on a mesh already; true when it is here already.
    bool addNavMeshAgent(NavMeshAgent* agent);
    /// Takes the agent off the crowd and out of the list; nothing when it is not on this mesh.
    void removeNavMeshAgent(NavMeshAgent* agent);
    /// Adds a cylinder obstacle at the node's world position; it cuts the mesh from the next update.
    /// False with a log line when the tile cache refuses it or it is on a mesh already.
    bool addNavMeshObstacle(NavMeshObstacle* obstacle);
    /// Removes the obstacle from the tile cache (the mesh mends on the next update) and the list.
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    /// The members on the mesh, in order of adding (removed ones may leave null entries until the next
    /// update).
    const std::vector<NavMeshAgent*>& getAgents() const { return _agentList; }
    const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacleList; }

    const std::vector<NavMeshOffMeshConnection>& getOffMeshConnections() const { return _connections; }

    /// The Detour objects, for queries the glue does not wrap. Owned by the mesh.
    dtNavMesh* getDetourNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _navMeshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }

protected:
    NavMesh();
    bool initWithTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                           const NavMeshBuildSettings& settings,
                           const std::vector<NavMeshOffMeshConnection>& connections);

private:
    bool buildTileCache(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                        const NavMeshBuildSettings& settings);
    void compactLists();
    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    std::vector<NavMeshOffMeshConnection> _connections;
    std::vector<NavMeshAgent*> _agentList;
    std::vector<NavMeshObstacle*> _obstacleList;
    NavMeshDebugDraw _debugDraw;
    bool _isDebugDrawEnabled = false;

    // What the tile cache calls while it rebuilds tiles; it keeps the pointers, so they live here.
    std::unique_ptr<dtTileCacheAlloc> _tileAllocator;
    std::unique_ptr<dtTileCacheCompressor> _tileCompressor;
    std::unique_ptr<dtTileCacheMeshProcess> _tileMeshProcess;
};

} // namespace tessel
