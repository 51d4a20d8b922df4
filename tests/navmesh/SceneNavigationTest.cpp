// The scene's navigation glue: the mesh it steps each frame (agents walking, obstacles re-added as
// their nodes move) and the debug view drawn in the pass of the one camera named for it.
#include <gtest/gtest.h>
#include <recastnavigation/DetourTileCache.h>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/SpriteTestSupport.h"
#include "NavMeshTestSupport.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"
#include "renderer/Renderer.h"

namespace tessel::test {
namespace {

// Adds a navigation mesh and a debug camera to the sprite scene fixture. Tests change nodes, run
// stepScene, and then look at the nodes, the Detour objects or the rendered pixels.
class SceneNavigationTest : public SpriteSceneTest {
protected:
    // Takes the mesh and the debug camera off the scene before the base fixture tears down. The
    // null check covers a test that ends without a scene.
    void TearDown() override {
        if (scene() != nullptr) {
            scene()->setNavMesh(nullptr);
            scene()->setNavMeshDebugCamera(nullptr);
        }
        SpriteSceneTest::TearDown();
    }

    /// Frames of the scene's step at a fixed 1/60 s.
    static void stepScene(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene()->stepPhysicsAndNavigation(1.0f / 60.0f);
        }
    }

    /// A user camera 10 units above the origin looking straight down, added to the scene.
    static Camera* addTopDownCamera() {
        // At a distance of 10 a 60 degree view reaches 10 x tan(30), about 5.8 units, to each
        // side, so the whole floor (5 units each way) is in the picture and well within the 0.5 to
        // 50 depth range.
        Camera* camera = Camera::createPerspective(60, 1, 0.5f, 50);
        camera->setCameraFlag(2); // the first user flag
        camera->setPosition3D(Vec3(0, 10, 0));
        // The view direction is straight down the y axis, so y cannot serve as the up vector; -z
        // is used instead.
        camera->lookAt(Vec3(0, 0, 0), Vec3(0, 0, -1));
        scene()->addChild(camera);
        return camera;
    }
};

TEST_F(SceneNavigationTest, AScenesMeshAndDebugCameraAreNullUntilSetAndTheMeshIsKept) {
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->getNavMesh(), nullptr);
    EXPECT_EQ(scene()->getNavMeshDebugCamera(), nullptr);
    stepScene(1); // nothing to step

    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    scene()->setNavMesh(mesh);
    endFrame();
    EXPECT_EQ(scene()->getNavMesh(), mesh) << "the scene holds its mesh past the frame";
    // One reference is left after the frame, the scene's own. That is also why setting the same
    // mesh again must neither add a reference nor drop this one.
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    scene()->setNavMesh(mesh);
    EXPECT_EQ(mesh->getReferenceCount(), 1u) << "setting it again takes no second reference";
}

TEST_F(SceneNavigationTest, TheStepWalksAnAgentWhoseNodeFollowsInItsParentsSpace) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    scene()->setNavMesh(mesh);
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(-1, 0, 2));
    scene()->addChild(parent);
    Node* node = Node::create();
    parent->addChild(node);
    node->setPosition3D(Vec3(-2, 0, -6)); // world (-3, 0, -4)
    NavMeshAgent* agent = NavMeshAgent::create();
    node->addComponent(agent);
    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    agent->setSyncFlag(NavMeshAgent::kNodeAndNavigation);
    agent->move(Vec3(3, 0, 1));

    // 300 frames are 5 seconds. The way from (-3, -4) to (3, 1) is about 7.8 units long, so the
    // agent must average roughly 1.6 units a second to arrive in time.
    stepScene(300);
    EXPECT_NEAR(node->getPosition3D().x, 4.0f, 0.1f) << "world x 3 is local x 4 under the parent";
    // World z 1 less the parent's 2 gives -1. Writing the world position straight into the node
    // would give 3 and 1 instead of 4 and -1.
    EXPECT_NEAR(node->getPosition3D().z, -1.0f, 0.1f);
}

TEST_F(SceneNavigationTest, TheStepReAddsAnObstacleWhoseNodeMoved) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    scene()->setNavMesh(mesh);
    Node* rock = Node::create();
    scene()->addChild(rock);
    rock->setPosition3D(Vec3(-2, 0, 0));
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 2);
    rock->addComponent(obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // The tile cache takes up obstacle changes and rebuilds tiles during updates, so the hole in
    // the floor appears after some steps, not on adding.
    stepScene(3);
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(-2, 0, 0), 0.2f));
    const unsigned int before = obstacle->getObstacleID();

    rock->setPosition3D(Vec3(2, 0, 0));
    stepScene(3);
    // A moved obstacle is removed and added again, which gives it a new reference. The test
    // therefore fetches the ID again instead of using the old one.
    EXPECT_NE(obstacle->getObstacleID(), before);
    const dtTileCacheObstacle* cylinder = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_FLOAT_EQ(cylinder->cylinder.pos[0], 2.0f);
    // The floor at the old place must be whole again and the hole must be at the new one; a
    // leftover obstacle would fail the first of these checks.
    EXPECT_TRUE(hasPolygonNear(mesh, Vec3(-2, 0, 0), 0.2f));
    EXPECT_FALSE(hasPolygonNear(mesh, Vec3(2, 0, 0), 0.2f));
}

TEST_F(SceneNavigationTest, TheDebugViewIsDrawnInTheNavigationCamerasPassOnly) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    mesh->setDebugDrawEnable(true);
    scene()->setNavMesh(mesh);
    Camera* camera = addTopDownCamera();

    const struct {
        const char* name;
        Camera* debugCamera;
        bool meshShows;
    } rows[] = {
        {"no navigation camera", nullptr, false},
        {"the top-down camera", camera, true},
        // The window's 2D camera shows world units as points: the 10-unit plane is a dot at the corner.
        {"the default camera", scene()->getDefaultCamera(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scene()->setNavMeshDebugCamera(row.debugCamera);
        const uint64_t drawCalls = renderScene();
        // Draw calls and pixels are checked apart: with the default camera the view is submitted,
        // yet nothing of it reaches the centre pixel.
        EXPECT_EQ(drawCalls > 0, row.debugCamera != nullptr);
        const uint32_t centre = pixelAt(32, 32);
        EXPECT_EQ(centre != kClear, row.meshShows) << std::hex << centre;
    }
    // The camera stays set, so the debug flag is the one thing that can stop the drawing here.
    mesh->setDebugDrawEnable(false);
    scene()->setNavMeshDebugCamera(camera);
    EXPECT_EQ(renderScene(), 0u) << "nothing while the mesh's debug view is off";
}

} // namespace
} // namespace tessel::test
