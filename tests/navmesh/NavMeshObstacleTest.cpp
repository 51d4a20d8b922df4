// Obstacles on the generated plane: the hole they cut, the cylinder re-added where the node moved, the
// node put back where the cylinder is, and the obstacle leaving its mesh whichever goes first.
#include "navmesh/NavMeshObstacle.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourTileCache.h>

#include <vector>

#include "2d/Node.h"
#include "2d/NodeTestSupport.h"
#include "NavMeshTestSupport.h"
#include "base/Macros.h"
#include "navmesh/NavMesh.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Gives each test a fresh plane mesh, held by a reference of the fixture's own.
class NavMeshObstacleTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        mesh = createPlaneMesh();
        ASSERT_NE(mesh, nullptr);
        // Without this reference an endFrame() inside a test would free the mesh, and both the
        // rest of the test and TearDown would use a dead pointer.
        mesh->retain();
    }
    void TearDown() override {
        TS_SAFE_RELEASE_NULL(mesh);
        NodeTest::TearDown();
    }

    // Looks the cylinder up by the obstacle's current ID. Re-adding changes that ID, so call this
    // again after a step instead of keeping the earlier pointer.
    const dtTileCacheObstacle* cylinderOf(const NavMeshObstacle* obstacle) {
        return mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
    }

    NavMesh* mesh = nullptr;
};

TEST_F(NavMeshObstacleTest, IsReAddedWhereItsNodeMovedAndTheHoleMovesWithIt) {
    Node* node = Node::create();
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1.0f, 2.0f);
    ASSERT_TRUE(node->addComponent(obstacle));
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // The floor is still whole here, so the hole found after the steps comes from the obstacle.
    ASSERT_TRUE(hasPolygonNear(mesh, Vec3(0, 0, 0), 0.2f));
    // Detour's tile cache queues obstacle requests and rebuilds the touched tiles one per update
    // call, so the hole needs several frames to appear.
    stepFrames(mesh, 4);
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(0, 0, 0), 0.2f)) << "the cylinder cut the floor";
    EXPECT_TRUE(hasPolygonNear(mesh, Vec3(3, 0, 0), 0.2f));

    const unsigned int firstID = obstacle->getObstacleID();
    stepFrames(mesh, 1);
    EXPECT_EQ(obstacle->getObstacleID(), firstID) << "a node that stayed keeps its cylinder";

    // A change on a single axis has to be enough to trigger the re-add.
    node->setPosition3D(Vec3(3, 0, 0)); // along x only
    stepFrames(mesh, 1);
    EXPECT_NE(obstacle->getObstacleID(), firstID);
    const dtTileCacheObstacle* cylinder = cylinderOf(obstacle);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_FLOAT_EQ(cylinder->cylinder.pos[0], 3.0f);
    EXPECT_FLOAT_EQ(cylinder->cylinder.pos[2], 0.0f);
    stepFrames(mesh, 4);
    EXPECT_TRUE(hasPolygonNear(mesh, Vec3(0, 0, 0), 0.2f)) << "the old hole mended";
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(3, 0, 0), 0.2f));

    // The setter leaves the replacement of the cylinder to the next step.
    obstacle->setRadius(0.5f);
    stepFrames(mesh, 1);
    ASSERT_NE(cylinderOf(obstacle), nullptr);
    EXPECT_FLOAT_EQ(cylinderOf(obstacle)->cylinder.radius, 0.5f) << "a new size is re-added too";
}

// The cylinder is added at world (2, 0, 2). After the node is moved by hand, one step must bring
// it back there, which under a parent at (1, 0, 0) is local (1, 0, 2).
TEST_F(NavMeshObstacleTest, NavigationToNodePutsTheNodeOnTheCylinderInItsParentsSpace) {
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(1, 0, 0));
    Node* node = Node::create();
    parent->addChild(node);
    node->setPosition3D(Vec3(1, 0, 2)); // world (2, 0, 2)
    NavMeshObstacle* obstacle = NavMeshObstacle::create(0.5f, 1.0f);
    node->addComponent(obstacle);
    obstacle->setSyncFlag(NavMeshObstacle::kNavigationToNode);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    const unsigned int id = obstacle->getObstacleID();
    node->setPosition3D(Vec3(-3, 0, 0));
    // With only kNavigationToNode set, this height is not sent to the cylinder; the step
    // overwrites it with the cylinder's own 1.
    obstacle->setHeight(4.0f);
    stepFrames(mesh, 1);
    EXPECT_EQ(obstacle->getObstacleID(), id) << "the node does not lead";
    EXPECT_FLOAT_EQ(node->getPosition3D().x, 1.0f);
    EXPECT_FLOAT_EQ(node->getPosition3D().z, 2.0f);
    EXPECT_FLOAT_EQ(obstacle->getHeight(), 1.0f) << "the size is the cylinder's";
}

TEST_F(NavMeshObstacleTest, RefusesASizeThatIsNotAboveZero) {
    // Only the first element names std::pair, which fixes the list's element type for the other
    // two.
    for (auto [radius, height] : {std::pair{0.0f, 1.0f}, {1.0f, -1.0f}, {-0.5f, 0.0f}}) {
        // A new capture for each size, so that a line logged for an earlier one cannot satisfy the
        // check.
        LogCapture capture;
        EXPECT_EQ(NavMeshObstacle::create(radius, height), nullptr);
        EXPECT_TRUE(capture.sawLineContaining("navmesh: an obstacle of radius"));
    }
}

TEST_F(NavMeshObstacleTest, LeavesTheMeshWhenItsComponentIsRemovedOrItsNodeIsFreed) {
    for (bool freeTheNode : {false, true}) {
        SCOPED_TRACE(freeTheNode ? "node freed" : "component removed");
        Node* node = Node::create();
        node->retain();
        NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 1);
        node->addComponent(obstacle);
        ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
        // Saved now because in the freed case the obstacle no longer exists when its cylinder is
        // looked up.
        const unsigned int id = obstacle->getObstacleID();
        if (freeTheNode) {
            // Drops the references held for the frame, so the release below is the node's last and
            // destroys the obstacle with it.
            endFrame();
        } else {
            ASSERT_TRUE(node->removeComponent(obstacle));
        }
        node->release();
        // Leaving only empties the slot; the list itself shrinks during a later update.
        for (NavMeshObstacle* member : mesh->getObstacles()) {
            EXPECT_EQ(member, nullptr) << "no pointer to the obstacle is left";
        }
        stepFrames(mesh, 2);
        EXPECT_TRUE(mesh->getObstacles().empty());
        EXPECT_EQ(mesh->getTileCache()->getObstacleByRef(id), nullptr) << "its cylinder went too";
    }
}

TEST_F(NavMeshObstacleTest, OutlivesItsMeshWithoutAPointerIntoIt) {
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 1);
    // The obstacle has no node to own it, so this reference alone carries it past endFrame(). The
    // short-lived mesh gets none and is freed there.
    obstacle->retain();
    NavMesh* shortLived = createPlaneMesh();
    ASSERT_NE(shortLived, nullptr);
    ASSERT_TRUE(shortLived->addNavMeshObstacle(obstacle));
    endFrame(); // the mesh goes
    EXPECT_EQ(obstacle->getNavMesh(), nullptr);
    EXPECT_EQ(obstacle->getObstacleID(), 0u);
    // Called directly, since no mesh drives them now; both must cope with having no mesh.
    obstacle->preUpdate(0.1f);
    obstacle->postUpdate(0.1f);
    EXPECT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // The last reference: the mesh does not own its obstacles, so this destroys it while it is
    // still a member. No step follows, hence the null slot expected below.
    obstacle->release();
    EXPECT_EQ(mesh->getObstacles(), std::vector<NavMeshObstacle*>{nullptr});
}

} // namespace
} // namespace tessel::test
