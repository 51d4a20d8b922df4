// The debug lines of a physics world: what the drawer collects from the engine, and the scene's glue
// that steps the world and draws the lines after its cameras with the physics debug camera or the last
// camera of the default flag, read back from the headless context.
#include "physics3d/Physics3DDebugDrawer.h"

#include <GLES2/gl2.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "Physics3DTestSupport.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "support/GlProgramsTest.h"
#include "support/GlTestContext.h"

namespace tessel::test {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlack = 0x000000FFu;

// A 4 x 4 x 4 static box at the origin whose debug lines are red.
Physics3DWorld* makeBoxWorld(bool debugDraw) {
    Physics3DWorldDes des;
    des.isDebugDrawEnabled = debugDraw;
    Physics3DWorld* world = Physics3DWorld::create(des);
    Physics3DRigidBody* box = makeBody(Physics3DShape::createBox(Vec3(4, 4, 4)), 0.0f, Vec3(0, 0, 0));
    box->getRigidBody()->setCustomDebugColor(btVector3(1, 0, 0));
    world->addPhysics3DObject(box);
    return world;
}

// A camera 10 in front of the origin looking at it, or away from it.
Camera* makeCamera(uint16_t flag, bool lookingAtTheOrigin) {
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    camera->setPosition3D(Vec3(0, 0, 10));
    camera->lookAt(lookingAtTheOrigin ? Vec3(0, 0, 0) : Vec3(0, 0, 20));
    camera->setCameraFlag(flag);
    camera->setBackgroundBrush(nullptr);
    return camera;
}

using Physics3DDebugDrawerTest = Physics3DTest;

TEST_F(Physics3DDebugDrawerTest, CollectsTheEnginesLinesAsPairsOfColouredEnds) {
    Physics3DWorld* world = makeBoxWorld(true);
    ASSERT_TRUE(world->isDebugDrawEnabled());
    Physics3DDebugDrawer* drawer = world->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getDebugMode(), btIDebugDraw::DBG_DrawWireframe);

    world->getEngineWorld()->debugDrawWorld();
    // A box's wireframe is its 12 edges; every end is a corner at +-2 in red.
    ASSERT_EQ(drawer->getVertexCount(), 24u);
    EXPECT_GE(drawer->getBufferCapacity(), 24u);
    for (size_t i = 0; i < drawer->getVertexCount(); ++i) {
        SCOPED_TRACE(i);
        const Physics3DDebugDrawer::Vertex& v = drawer->getVertices()[i];
        EXPECT_NEAR(std::fabs(v.position.x), 2.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(v.position.y), 2.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(v.position.z), 2.0f, 1e-5f);
        EXPECT_EQ(v.color, Vec4(1, 0, 0, 1));
    }
    // Clearing keeps the storage for the next frame; the lines grow it as they need.
    const size_t capacity = drawer->getBufferCapacity();
    drawer->clear();
    EXPECT_EQ(drawer->getVertexCount(), 0u);
    EXPECT_EQ(drawer->getBufferCapacity(), capacity);
    for (int i = 0; i < 200; ++i) {
        drawer->drawLine(btVector3(0, 0, 0), btVector3(1, float(i), 0), btVector3(0, 1, 0));
    }
    EXPECT_EQ(drawer->getVertexCount(), 400u);
    EXPECT_EQ(drawer->getVertices()[399].position, Vec3(1, 199, 0));

    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
}

TEST_F(Physics3DDebugDrawerTest, TheScenesStepStepsItsWorld) {
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
    scene->stepPhysicsAndNavigation(kFrameSeconds); // no world: nothing to step

    Physics3DWorld* world = Physics3DWorld::create();
    Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 3, 0));
    world->addPhysics3DObject(ball);
    scene->setPhysics3DWorld(world);
    EXPECT_EQ(scene->getPhysics3DWorld(), world);
    for (int i = 0; i < 10; ++i) {
        scene->stepPhysicsAndNavigation(kFrameSeconds);
    }
    // Ten steps of free fall under 9.8: 9.8 h^2 (1 + ... + 10).
    EXPECT_NEAR(ball->getWorldTransform().m[13], 3.0f - 9.8f * kFrameSeconds * kFrameSeconds * 55.0f, 1e-4f);
    scene->setPhysics3DWorld(nullptr);
    EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
}

// The scene's render on the shared headless context, with the built-in programs in place.
class Physics3DDebugDrawPixelTest : public GlProgramsTest {
protected:
    static void SetUpTestSuite() {
        GlProgramsTest::SetUpTestSuite();
        // The renderer's GL side, without which it draws nothing, for the process.
        if (GlTestContext::get() != nullptr) {
            Director::getInstance()->getRenderer()->initGLView();
        }
    }
    void SetUp() override {
        GlProgramsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Camera::setDefaultViewport(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static RgbaPixels window() {
        return readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    }
};

TEST_F(Physics3DDebugDrawPixelTest, DrawsTheWorldsLinesAfterTheCamerasThroughTheChosenCamera) {
    struct Row {
        const char* name;
        bool debugDraw;
        bool setDebugCamera;    // a physics debug camera, outside the scene
        bool defaultFlagCamera; // a visited camera of the default flag, looking at the box
        bool linesShow;
    };
    const Row rows[] = {
        {"the physics debug camera", true, true, false, true},
        {"the last visited camera of the default flag", true, false, true, true},
        {"no camera to draw with", true, false, false, false},
        {"debug drawing off", false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Scene* scene = Scene::create();
        scene->getDefaultCamera()->setVisible(false);
        scene->setPhysics3DWorld(makeBoxWorld(row.debugDraw));
        if (row.setDebugCamera) {
            scene->setPhysics3DDebugCamera(makeCamera(Camera::kDefaultCameraFlag, true));
        }
        if (row.defaultFlagCamera) {
            scene->addChild(makeCamera(Camera::kDefaultCameraFlag, true));
        }
        // Always a camera of another flag, looking away and rendered last: it is never the one used.
        Camera* other = makeCamera(2, false);
        other->setDepth(5);
        scene->addChild(other);
        scene->onEnter();

        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->clearDrawStats();
        scene->render(renderer);
        const RgbaPixels pixels = window();
        int red = 0;
        int otherColours = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const uint32_t pixel = pixels.at(x, y);
                red += pixel == kRed ? 1 : 0;
                otherColours += pixel != kRed && pixel != kBlack ? 1 : 0;
            }
        }
        EXPECT_EQ(otherColours, 0);
        if (row.linesShow) {
            // The box's outline, a wireframe: the middle stays dark, the front face's left edge
            // (about 14 pixels left of the middle) is lit along its length.
            EXPECT_GT(red, 100);
            EXPECT_EQ(pixels.at(32, 32), kBlack);
            int litOnTheLeftEdge = 0;
            for (int y = 24; y < 40; ++y) {
                for (int x = 15; x <= 21; ++x) {
                    if (pixels.at(x, y) == kRed) {
                        ++litOnTheLeftEdge;
                        break;
                    }
                }
            }
            EXPECT_EQ(litOnTheLeftEdge, 16);
            EXPECT_EQ(renderer->getDrawnBatches(), 1u);
            EXPECT_EQ(renderer->getDrawnVertices(), 24u);
        } else {
            EXPECT_EQ(red, 0);
            EXPECT_EQ(renderer->getDrawnBatches(), 0u);
        }
        scene->onExit();
        scene->cleanup();
        endFrame();
    }
}

} // namespace
} // namespace tessel::test
