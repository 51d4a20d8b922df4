// Navigation meshes built from generated triangles: the Detour mesh and its paths, the input refused,
// agents and obstacles joining and leaving, and the order of one update.
#include "navmesh/NavMesh.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>

#include <cmath>
#include <limits>
#include <vector>

#include "2d/Node.h"
#include "2d/NodeTestSupport.h"
#include "NavMeshTestSupport.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using NavMeshTest = NodeTest;

// Adds up the polygons of the tiles in use. getMaxTiles() is the mesh's capacity, so a slot
// without a header is an empty one and must be passed over before its polyCount is read.
int polygonCount(const dtNavMesh* mesh) {
    int count = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile != nullptr && tile->header != nullptr) {
            count += tile->header->polyCount;
        }
    }
    return count;
}

TEST_F(NavMeshTest, BuildsTheGeneratedPlaneIntoADetourMeshThatAPathCrosses) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->getDetourNavMesh(), nullptr);
    ASSERT_NE(mesh->getCrowd(), nullptr);
    ASSERT_NE(mesh->getTileCache(), nullptr);
    EXPECT_GT(polygonCount(mesh->getDetourNavMesh()), 0);

    // The floor is walkable inside, shrunk by the agent radius at the rim, and absent beyond it.
    EXPECT_TRUE(hasPolygonNear(mesh, Vec3(0, 0, 0), 0.1f));
    EXPECT_TRUE(hasPolygonNear(mesh, Vec3(4, 0, -4), 0.1f));
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(5.0f, 0, 0), 0.1f));
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(9, 0, 9), 0.5f));

    dtNavMeshQuery* query = mesh->getNavMeshQuery();
    dtQueryFilter filter;
    const float extents[3] = {0.5f, 1, 0.5f};
    const float start[3] = {-4, 0, -4};
    const float end[3] = {4, 0, 4};
    // Reference 0 is Detour's "no polygon". findNearestPoly can report success and still leave 0
    // here when its box meets no floor; findPath then rejects the reference, so a miss at either
    // corner still stops the test.
    dtPolyRef startRef = 0, endRef = 0;
    float startPoint[3], endPoint[3];
    ASSERT_TRUE(dtStatusSucceed(query->findNearestPoly(start, extents, &filter, &startRef, startPoint)));
    ASSERT_TRUE(dtStatusSucceed(query->findNearestPoly(end, extents, &filter, &endRef, endPoint)));
    dtPolyRef path[64];
    int pathCount = 0;
    ASSERT_TRUE(dtStatusSucceed(
        query->findPath(startRef, endRef, startPoint, endPoint, &filter, path, &pathCount, 64)));
    ASSERT_GT(pathCount, 0);
    // findPath also reports success for a partial path, one that ends at the reachable polygon
    // nearest to the goal. Comparing the last entry with endRef tells a complete path from such a
    // one.
    EXPECT_EQ(path[pathCount - 1], endRef) << "the path reaches the end polygon";
    float straight[3 * 8];
    int straightCount = 0;
    ASSERT_TRUE(dtStatusSucceed(query->findStraightPath(startPoint, endPoint, path, pathCount, straight,
                                                        nullptr, nullptr, &straightCount, 8)));
    // Nothing stands between the corners: one straight line.
    EXPECT_EQ(straightCount, 2);
    // Each corner takes three floats, so indices 3 and 5 are the x and z of the second corner,
    // which should be the end point (4, 0, 4).
    EXPECT_NEAR(straight[3], 4.0f, 0.01f);
    EXPECT_NEAR(straight[5], 4.0f, 0.01f);
}

TEST_F(NavMeshTest, SpreadsALargeFloorOverSeveralTiles) {
    NavMeshBuildSettings settings;
    settings.tileSizeInCells = 12; // 3.6 units: the 10-unit plane takes 3 x 3 tiles
    const GeneratedPlane plane = makePlane();
    NavMesh* mesh = NavMesh::create(plane.vertices, plane.indices, settings);
    ASSERT_NE(mesh, nullptr);
    const dtNavMesh* detourMesh = mesh->getDetourNavMesh();
    int tiles = 0;
    for (int i = 0; i < detourMesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = detourMesh->getTile(i);
        tiles += tile != nullptr && tile->header != nullptr ? 1 : 0;
    }
    // 10 / 3.6 is about 2.8, so each axis needs 3 tiles and the flat floor fills 3 x 3 = 9 slots.
    // Slots without a header were not counted.
    EXPECT_EQ(tiles, 9);
    // A tile can exist without usable floor, so points spread along the diagonal are looked up as
    // well.
    for (const Vec3& point : {Vec3(-3, 0, -3), Vec3(0, 0, 0), Vec3(3, 0, 3)}) {
        EXPECT_TRUE(hasPolygonNear(mesh, point, 0.1f)) << point.x << ", " << point.z;
    }
}

TEST_F(NavMeshTest, RefusesInputThatMakesNoMeshWithALogLine) {
    // The plane has 11 x 11 = 121 vertices, so its valid indices run from 0 to 120 and the 121
    // used below is the first one past the end.
    const GeneratedPlane plane = makePlane();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each of these settings differs from the defaults in one field, so that a refusal can be put
    // down to that field.
    NavMeshBuildSettings zeroCell;
    zeroCell.cellSize = 0;
    NavMeshBuildSettings hugeTiles;
    hugeTiles.tileSizeInCells = 300;
    NavMeshBuildSettings noAgents;
    noAgents.maxAgents = 0;
    // One above the limit. The connections are default-built, because it is their number that the
    // row is about.
    const std::vector<NavMeshOffMeshConnection> tooManyLinks(NavMesh::kMaxOffMeshConnections + 1);
    // A row holds one create() call and a piece of the log line expected from it. The piece names
    // the cause, so a row refused for an unrelated reason fails even though create() returned
    // null.
    const struct {
        const char* name;
        std::vector<Vec3> vertices;
        std::vector<int> indices;
        NavMeshBuildSettings settings;
        std::vector<NavMeshOffMeshConnection> connections;
        const char* logged;
    } rows[] = {
        {"no vertices", {}, {0, 1, 2}, {}, {}, "make no triangles"},
        {"no triangles", plane.vertices, {}, {}, {}, "make no triangles"},
        {"a partial triangle", plane.vertices, {0, 1, 2, 3}, {}, {}, "make no triangles"},
        {"an index past the end", plane.vertices, {0, 1, 121}, {}, {}, "index 121"},
        {"a negative index", plane.vertices, {0, -1, 2}, {}, {}, "index -1"},
        {"a vertex that is no number", {{0, 0, 0}, {0, 0, 1}, {1, nan, 0}}, {0, 1, 2}, {}, {}, "finite"},
        {"a cell size of 0", plane.vertices, plane.indices, zeroCell, {}, "unusable settings"},
        {"tiles too large for a layer", plane.vertices, plane.indices, hugeTiles, {}, "255 cells"},
        {"a crowd of no agents", plane.vertices, plane.indices, noAgents, {}, "a crowd of 0"},
        {"257 off-mesh connections", plane.vertices, plane.indices, {}, tooManyLinks, "at most 256"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row: the first three rows expect the same text, and a shared
        // capture would let the first one's line satisfy the others.
        LogCapture capture;
        EXPECT_EQ(NavMesh::create(row.vertices, row.indices, row.settings, row.connections), nullptr);
        EXPECT_TRUE(capture.sawLineContaining(row.logged));
    }
}

TEST_F(NavMeshTest, AgentsAndObstaclesJoinOnceAndLeaveTheListsAndTheDetourObjects) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    Node* walker = Node::create();
    NavMeshAgent* agent = NavMeshAgent::create();
    ASSERT_TRUE(walker->addComponent(agent));
    // The position has to be set before the agent is added, because joining places the crowd agent
    // where the node stands at that moment.
    walker->setPosition3D(Vec3(1, 0, 2));
    Node* rock = Node::create();
    NavMeshObstacle* obstacle = NavMeshObstacle::create(0.5f, 1.0f);
    ASSERT_TRUE(rock->addComponent(obstacle));

    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    EXPECT_TRUE(mesh->addNavMeshAgent(agent)) << "a second add of the same agent is no error";
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // The agent was added twice, yet the list must hold it once.
    EXPECT_EQ(mesh->getAgents(), std::vector<NavMeshAgent*>{agent});
    EXPECT_EQ(mesh->getObstacles(), std::vector<NavMeshObstacle*>{obstacle});
    EXPECT_EQ(agent->getNavMesh(), mesh);
    ASSERT_GE(agent->getAgentID(), 0);
    // Points at the agent's slot in the crowd's own array, not at an object that goes away with
    // the agent. It can therefore still be read after the removal, to see that active was cleared.
    const dtCrowdAgent* crowdAgent = mesh->getCrowd()->getAgent(agent->getAgentID());
    ASSERT_TRUE(crowdAgent->active);
    EXPECT_NEAR(crowdAgent->npos[0], 1.0f, 0.05f) << "placed at the node's world position";
    EXPECT_NEAR(crowdAgent->npos[2], 2.0f, 0.05f);
    EXPECT_EQ(agent->getState(), NavMeshAgent::kStateWalking);
    // Kept in a local because the removal resets the obstacle's own ID to 0, and the old reference
    // is needed afterwards to ask the tile cache about it.
    const unsigned int obstacleID = obstacle->getObstacleID();
    EXPECT_NE(mesh->getTileCache()->getObstacleByRef(obstacleID), nullptr);

    mesh->removeNavMeshAgent(agent);
    mesh->removeNavMeshObstacle(obstacle);
    EXPECT_FALSE(crowdAgent->active);
    EXPECT_EQ(agent->getNavMesh(), nullptr);
    EXPECT_EQ(agent->getAgentID(), -1);
    EXPECT_EQ(obstacle->getNavMesh(), nullptr);
    EXPECT_EQ(obstacle->getObstacleID(), 0u);
    // The crowd agent went inactive at once, but the tile cache queues an obstacle's removal and
    // carries it out during updates, so frames must run before the cache is asked.
    stepFrames(mesh, 2);
    EXPECT_TRUE(mesh->getAgents().empty());
    EXPECT_TRUE(mesh->getObstacles().empty());
    // Detour gives a freed obstacle slot a new salt, so the old reference stops matching even if
    // the slot is used again.
    EXPECT_EQ(mesh->getTileCache()->getObstacleByRef(obstacleID), nullptr) << "the tile cache let it go";
}

// An agent or obstacle belongs to one mesh at a time. The second mesh must refuse it with false
// and a log line, and must leave the first mesh's membership as it was; null is refused in the
// same way.
TEST_F(NavMeshTest, AMemberOfOneMeshIsRefusedByAnother) {
    NavMesh* first = createPlaneMesh();
    NavMesh* second = createPlaneMesh();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    NavMeshAgent* agent = NavMeshAgent::create();
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 1);
    ASSERT_TRUE(first->addNavMeshAgent(agent));
    ASSERT_TRUE(first->addNavMeshObstacle(obstacle));
    LogCapture capture;
    EXPECT_FALSE(second->addNavMeshAgent(agent));
    EXPECT_TRUE(capture.sawLineContaining("another mesh"));
    EXPECT_FALSE(second->addNavMeshObstacle(obstacle));
    EXPECT_TRUE(capture.sawLineContaining("another mesh"));
    second->removeNavMeshAgent(agent);
    EXPECT_EQ(agent->getNavMesh(), first) << "removing from the wrong mesh changes nothing";
    EXPECT_FALSE(second->addNavMeshAgent(nullptr));
    EXPECT_TRUE(capture.sawLineContaining("no agent"));
    EXPECT_FALSE(second->addNavMeshObstacle(nullptr));
    EXPECT_TRUE(capture.sawLineContaining("no obstacle"));
}

TEST_F(NavMeshTest, AFullCrowdOrTileCacheRefusesTheNextMember) {
    NavMeshBuildSettings settings;
    // With room for one of each, the second agent and the second obstacle are already one too
    // many.
    settings.maxAgents = 1;
    settings.maxObstacles = 1;
    const GeneratedPlane plane = makePlane();
    NavMesh* mesh = NavMesh::create(plane.vertices, plane.indices, settings);
    ASSERT_NE(mesh, nullptr);
    NavMeshAgent* first = NavMeshAgent::create();
    NavMeshAgent* second = NavMeshAgent::create();
    ASSERT_TRUE(mesh->addNavMeshAgent(first));
    // Neither obstacle is attached to a node, and the refusal below is expected to give the
    // position as (0, 0, 0).
    NavMeshObstacle* rock = NavMeshObstacle::create(1, 1);
    NavMeshObstacle* stone = NavMeshObstacle::create(1, 1);
    ASSERT_TRUE(mesh->addNavMeshObstacle(rock));
    LogCapture capture;
    EXPECT_FALSE(mesh->addNavMeshAgent(second));
    EXPECT_TRUE(capture.sawLineContaining("the crowd is full"));
    // A refused member must not be left pointing at the mesh: it is added again below, once there
    // is room.
    EXPECT_EQ(second->getNavMesh(), nullptr);
    EXPECT_FALSE(mesh->addNavMeshObstacle(stone));
    EXPECT_TRUE(capture.sawLineContaining("the tile cache refused an obstacle at (0, 0, 0)"));
    EXPECT_EQ(stone->getNavMesh(), nullptr);
    EXPECT_EQ(mesh->getObstacles().size(), 1u);

    // An agent's place is free as soon as it is removed, so the second agent joins with no frame
    // in between. The obstacle's place further down does need frames.
    mesh->removeNavMeshAgent(first);
    EXPECT_TRUE(mesh->addNavMeshAgent(second)) << "the freed place is taken";
    mesh->removeNavMeshObstacle(rock);
    stepFrames(mesh, 2); // the tile cache frees the place once the removal is processed
    EXPECT_TRUE(mesh->addNavMeshObstacle(stone));
}

// One update: agents read their nodes before the crowd steps, and only after it write back.
TEST_F(NavMeshTest, AnUpdateReadsEveryNodeBeforeTheCrowdStepsAndWritesBackAfter) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    Node* node = Node::create();
    NavMeshAgent* agent = NavMeshAgent::create();
    node->addComponent(agent);
    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    std::vector<float> seenX;
    // Records the crowd's own x rather than the node's, so the values tell whether the crowd had
    // already stepped when the callback ran. The lambda refers to locals of this test, so updates
    // must not run after they are gone.
    agent->move(Vec3(3, 0, 0), [&](NavMeshAgent* a, float) {
        seenX.push_back(mesh->getCrowd()->getAgent(a->getAgentID())->npos[0]);
    });
    stepFrames(mesh, 10);
    // The node has no parent, so its local x is also its world x and can be compared with the
    // crowd's position directly.
    const float walked = node->getPosition3D().x;
    EXPECT_GT(walked, 0.0f) << "the node took the crowd's result";
    // Moves the node behind the crowd's back. The next update has to carry this position into the
    // crowd before stepping, or the write-back would overwrite it with a position near the old
    // one.
    node->setPosition3D(Vec3(-2, 0, 0));
    stepFrames(mesh, 1);
    ASSERT_EQ(seenX.size(), 11u) << "one call a frame";
    // The callback runs before the node goes in: it still sees the crowd's last result.
    EXPECT_FLOAT_EQ(seenX.back(), walked);
    // The node moved by hand went in before the crowd stepped: the agent went on from there.
    EXPECT_GT(node->getPosition3D().x, -2.0f);
    // Allows less than 0.2 units of travel in one frame of 1/60 s, which would take 12 units a
    // second. A result near the earlier, positive x would mean that the manual move was lost.
    EXPECT_LT(node->getPosition3D().x, -1.8f);
}

} // namespace
} // namespace tessel::test
