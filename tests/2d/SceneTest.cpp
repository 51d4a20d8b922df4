/*
 * Checks how a scene keeps its cameras and draws its tree through them. Cameras join the scene's
 * list when they enter with it, are sorted there by depth and then by arrival, and leave the list
 * when they leave the tree; rendering then visits the nodes once for each visible camera. The
 * fixture pins the window to 640 x 960, since the scene's size and the default camera's place come
 * from it. No director runs these scenes, so a test that needs the list filled calls onEnter()
 * itself and finishes with onExit() and cleanup(). The director is shared between tests, so what
 * they change on it is put back.
 */
#include "2d/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "NodeTestSupport.h"
#include "base/EventDispatcher.h"
#include "support/GlTestContext.h"

namespace tessel {
namespace {

using test::RecordingNode;

class SceneTest : public test::NodeTest {
protected:
    // The base runs first because the lines below already use the director.
    void SetUp() override {
        NodeTest::SetUp();
        savedWinSize = director->getWinSize();
        director->setWinSize(Size(640, 960));
    }
    // Undoes SetUp in reverse: the window size goes back first, then the matrix stacks are reset
    // to drop what the tests loaded, and the base finishes last.
    void TearDown() override {
        director->setWinSize(savedWinSize);
        director->initMatrixStack();
        NodeTest::TearDown();
    }
    Size savedWinSize;
};

TEST_F(SceneTest, ANewSceneHoldsOnlyItsDefaultCamera) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getContentSize().width, 640.0f);
    EXPECT_EQ(scene->getContentSize().height, 960.0f);
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(scene->getCameras().empty()); // cameras register when the scene enters
    EXPECT_TRUE(scene->getLights().empty());
    scene->setTag(7);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 7>");

    scene->addChild(Node::create());
    scene->addChild(Node::create());
    // Of the three children held at this point, removeAllChildren() takes the two nodes and spares
    // the default camera, which must keep its parent.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getDefaultCamera()->getParent(), scene);
}

TEST_F(SceneTest, CamerasRenderInDepthOrderThenOrderOfEntry) {
    Scene* scene = Scene::create();
    Camera* defaultCamera = scene->getDefaultCamera();
    Camera* first = Camera::create();
    Camera* second = Camera::create();
    Camera* perspective = Camera::createPerspective(60.0f, 640.0f / 960.0f, 1.0f, 1000.0f);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(perspective);
    // Registers the four cameras. The perspective camera comes first although it was added last,
    // so its starting depth is the lowest; the other three share a depth and follow each other by
    // arrival.
    scene->onEnter();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{perspective, defaultCamera, first, second}));

    // A new depth re-sorts before the next use.
    second->setDepth(-2);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{second, perspective, defaultCamera, first}));

    // A camera that leaves the tree leaves the list; entering under another scene registers it there.
    first->retain();
    first->removeFromParent();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{second, perspective, defaultCamera}));
    Scene* other = Scene::create();
    other->onEnter();
    other->addChild(first);
    first->release();
    EXPECT_EQ(other->getCameras(), (std::vector<Camera*>{other->getDefaultCamera(), first}));

    other->onExit();
    other->cleanup();
    scene->onExit();
    scene->cleanup();
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(SceneTest, TheDefaultCameraFollowsTheDirectorsProjection) {
    EventDispatcher* dispatcher = director->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    // The camera learns of a new projection through an event, so the dispatcher has to be on for
    // this test. Its former state is kept and restored.
    dispatcher->setEnabled(true);
    const Director::Projection saved = director->getProjection();
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();

    director->setProjection(Director::Projection::ThreeD);
    const Vec3 eye = camera->getPosition3D();
    // In 3D the eye stands over the middle of the 640 x 960 window, at (320, 480), at the distance
    // the director works out.
    EXPECT_FLOAT_EQ(eye.x, 320.0f);
    EXPECT_FLOAT_EQ(eye.y, 480.0f);
    EXPECT_FLOAT_EQ(eye.z, director->getZEye());

    director->setProjection(Director::Projection::TwoD);
    EXPECT_EQ(camera->getPosition3D(), Vec3(0, 0, 0));
    // In 2D the camera shows the window one point to one unit.
    const Vec2 screen = camera->projectGL(Vec3(320, 480, 0));
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 480.0f, 1e-3f);

    dispatcher->setEnabled(wasEnabled);
    director->setProjection(saved);
}

// Records, at each draw, which camera was visiting and the projection the director held.
class CameraProbe : public Node {
public:
    struct Draw {
        std::string node;
        Camera* camera;
        Mat4 projection;
    };
    // The list belongs to the test and has to outlive every draw of the probe, which keeps just a
    // pointer to it. The node is autoreleased, so a caller that adds it to a parent has nothing to
    // release.
    static CameraProbe* create(const std::string& name, uint16_t mask, std::vector<Draw>* draws) {
        auto* probe = new CameraProbe(draws);
        probe->init();
        probe->setName(name);
        probe->setCameraMask(mask);
        probe->autorelease();
        return probe;
    }
    // Puts nothing on the screen. Records are appended as draw() is called, so their order in the
    // list is the order of the visits.
    void draw(Renderer*, const Mat4&, uint32_t) override {
        _draws->push_back(
            {getName(), Camera::getVisitingCamera(), _director->getMatrix(MatrixStackType::Projection)});
    }

private:
    explicit CameraProbe(std::vector<Draw>* draws) : _draws(draws) {}
    std::vector<Draw>* _draws;
};

TEST_F(SceneTest, RendersTheTreeOncePerVisibleCameraInRenderOrder) {
    // The cameras set the GL viewport; a headless context takes it.
    if (test::GlTestContext::get() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    Scene* scene = Scene::create();
    Camera* defaultCamera = scene->getDefaultCamera();
    Camera* extra = Camera::create();
    // A node is drawn by a camera when its mask shares a bit with the camera's flag. Mask 1 goes
    // to the default camera, 2 to this one and 3 to both, which makes 1 + 1 + 2 = 4 draws. Depth 1
    // places this camera after the default one.
    extra->setCameraFlag(2);
    extra->setDepth(1);
    // No background brushes: clearing the depth buffer is the camera's own concern.
    defaultCamera->setBackgroundBrush(nullptr);
    extra->setBackgroundBrush(nullptr);
    scene->addChild(extra);
    std::vector<CameraProbe::Draw> draws;
    scene->addChild(CameraProbe::create("first only", 1, &draws));
    scene->addChild(CameraProbe::create("second only", 2, &draws));
    scene->addChild(CameraProbe::create("both", 3, &draws));
    scene->onEnter();

    // Each camera loads its own projection while it renders. The copy shows that the director's
    // matrix is back in place afterwards.
    const Mat4 projectionBefore = director->getMatrix(MatrixStackType::Projection);
    scene->render(director->getRenderer());
    ASSERT_EQ(draws.size(), 4u);
    const std::vector<std::pair<std::string, Camera*>> expected = {
        {"first only", defaultCamera}, {"both", defaultCamera}, {"second only", extra}, {"both", extra}};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].node, expected[i].first);
        EXPECT_EQ(draws[i].camera, expected[i].second);
        EXPECT_EQ(draws[i].projection, expected[i].second->getViewProjectionMatrix());
    }
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    EXPECT_EQ(director->getMatrix(MatrixStackType::Projection), projectionBefore);

    // An invisible camera draws nothing; the others still do.
    extra->setVisible(false);
    // The probes only append, so the four earlier records have to go first. The two that follow
    // are "first only" and "both", seen by the default camera.
    draws.clear();
    scene->render(director->getRenderer());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].camera, defaultCamera);
    EXPECT_EQ(draws[1].camera, defaultCamera);

    scene->onExit();
    scene->cleanup();
}

} // namespace
} // namespace tessel
