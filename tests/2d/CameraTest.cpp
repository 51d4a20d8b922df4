/*
 * The tests pin a camera's matrices, projections and scene registration to values worked out by
 * hand. The fixture sets the shared director's window size and projection, creates cameras that
 * take their defaults from both, and puts the director back afterwards. Most checks send world
 * points through projectGL or unprojectGL and compare where they land; others ask for culling
 * answers, depth in view, render order or the background brush. Several tests query a camera,
 * change its place and query again, so that a stale view, frustum or visible rectangle would show.
 * The registration test drives scenes by hand with onEnter and onExit.
 */
#include "2d/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "NodeTestSupport.h"
#include "math/AABB.h"
#include "math/MathExpect.h"
#include "renderer/RendererCameraHooks.h"

namespace tessel {
namespace {

using test::mat4Near;
using test::vec2Near;
using test::vec3Near;

// Width and height differ, so an expectation fails if code swaps the axes; the aspect ratio is
// 2/3.
constexpr float kWidth = 640.0f;
constexpr float kHeight = 960.0f;

// The director with a 640 x 960 window in the projection each test asks for.
class CameraTest : public test::NodeTest {
protected:
    // The director is shared between tests, so its window size and projection are saved before the
    // new size is set. Saving afterwards would record this fixture's own values.
    void SetUp() override {
        NodeTest::SetUp();
        savedWinSize = director->getWinSize();
        savedProjection = director->getProjection();
        director->setWinSize(Size(kWidth, kHeight));
    }
    // The saved director state goes back before the base fixture tears down, because these steps
    // still use its director.
    void TearDown() override {
        useProjection(savedProjection);
        director->setWinSize(savedWinSize);
        endFrame();
        NodeTest::TearDown();
    }
    void useProjection(Director::Projection projection) { director->setProjection(projection); }
    // The projection has to be set before Camera::create, because a new camera takes its matrices
    // and position from the director's projection at that moment.
    Camera* defaultCamera(Director::Projection projection) {
        useProjection(projection);
        return Camera::create();
    }

    Size savedWinSize;
    Director::Projection savedProjection = Director::Projection::ThreeD;
};

// The sixteen values are read column by column: the first four are the x column, and a translation
// sits in elements 12 to 14. A matrix typed in row by row would come out transposed.
Mat4 columns(const float (&values)[16]) {
    return Mat4(values);
}

// With 2/640 as the x scale and -1 as the offset, world x = 320 gives 320 * 2/640 - 1 = 0 in clip
// space, the middle of the window, which is x = 320 on the screen again.
TEST_F(CameraTest, TheDefault2DCameraShowsTheWindowOnePointToOneUnit) {
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    // glOrtho(0, 640, 0, 960, -1024, 1024), written out by hand.
    const Mat4 expected =
        columns({2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1.0f / 1024.0f, 0, -1, -1, 0, 1});
    EXPECT_TRUE(mat4Near(camera->getProjectionMatrix(), expected, 1e-6f));
    // The view-projection equals the bare projection because a camera at the origin, neither
    // turned nor scaled, has the identity as its view.
    EXPECT_TRUE(mat4Near(camera->getViewProjectionMatrix(), expected, 1e-6f));
    EXPECT_EQ(camera->getPosition3D(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(camera->getZoomX(), kWidth);
    EXPECT_FLOAT_EQ(camera->getZoomY(), kHeight);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), -1024.0f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 1024.0f);
    EXPECT_EQ(camera->getDepth(), 0);

    // The third point has z = 500 and still lands on its own x and y, since an orthographic
    // projection ignores depth. The last lies left of the window and must come back negative, not
    // clamped to the edge.
    const struct {
        Vec3 world;
        Vec2 screen;
    } points[] = {{{320, 480, 0}, {320, 480}},
                  {{0, 0, 0}, {0, 0}},
                  {{640, 960, 500}, {640, 960}},
                  {{-64, 96, -100}, {-64, 96}}};
    for (const auto& point : points) {
        SCOPED_TRACE(::testing::Message() << point.world.x << ", " << point.world.y << ", " << point.world.z);
        EXPECT_TRUE(vec2Near(camera->projectGL(point.world), point.screen, 1e-3f));
    }
    // Screen depth 0.5 is the plane z = 0 of this projection.
    EXPECT_TRUE(vec3Near(camera->unprojectGL(Vec3(320, 480, 0.5f)), Vec3(320, 480, 0), 1e-3f));
    // Screen depth 0 is -1 in clip space. Here clip z is -z/1024, so the world plane is z = +1024:
    // the near plane at -1024 lies behind the camera's position, towards the viewer.
    EXPECT_TRUE(vec3Near(camera->unprojectGL(Vec3(0, 960, 0.0f)), Vec3(0, 960, 1024), 1e-2f));
}

// Culling hooks that answer only with a visible rectangle of the test's choosing.
class VisibleRectHooks : public RendererCameraHooks {
public:
    // Construction installs the object as the process-wide hooks and destruction puts the earlier
    // ones back. Instances must therefore end in the reverse order of their creation, which block
    // scope gives.
    explicit VisibleRectHooks(const Rect& visible)
        : _visible(visible), _previous(RendererCameraHooks::get()) {
        RendererCameraHooks::install(this);
    }
    ~VisibleRectHooks() override { RendererCameraHooks::install(_previous); }
    bool getVisitingCameraDepth(const Mat4&, float*) const override { return false; }
    bool isVisitingDefaultCamera() const override { return false; }
    Vec2 projectWithVisitingCamera(const Vec3&) const override { return Vec2::ZERO; }
    Rect getVisibleRect() const override { return _visible; }

private:
    Rect _visible;
    RendererCameraHooks* _previous;
};

// A rectangle can be given in world space only while the camera is moved or scaled along the axes
// under the 2D projection. A turn or a perspective leaves no matching axis-aligned rectangle, and
// the answer is a null pointer.
TEST_F(CameraTest, TheVisibleRectangleInWorldUndoesTheCamerasMoveAndScaleAndIsMissingOtherwise) {
    struct Row {
        const char* name;
        Director::Projection projection;
        std::function<void(Camera*)> place;
        Rect visible;
        // False means a null answer is expected; the expected rectangle of such a row is then not
        // looked at.
        bool available;
        Rect expected;
    };
    const Rect window(0, 0, kWidth, kHeight);
    // The world rectangle is the visible one scaled by the camera and then shifted by its
    // position. Scale 0.5 turns 640 x 960 into 320 x 480, half as much world and so twice the size
    // on screen. Scale -1 in x maps 0..640 to 0..-640, and the result is written with its origin
    // at the lower end, -640, and a positive width.
    const Row rows[] = {
        {"2D at home", Director::Projection::TwoD, [](Camera*) {}, window, true, window},
        {"2D, part of the window visible", Director::Projection::TwoD, [](Camera*) {}, Rect(10, 20, 600, 900),
         true, Rect(10, 20, 600, 900)},
        {"2D, moved", Director::Projection::TwoD, [](Camera* c) { c->setPositionXY(37, -11); }, window, true,
         Rect(37, -11, kWidth, kHeight)},
        {"2D, zoomed in twice", Director::Projection::TwoD, [](Camera* c) { c->setScale(0.5f); }, window,
         true, Rect(0, 0, kWidth / 2, kHeight / 2)},
        {"2D, mirrored in x", Director::Projection::TwoD, [](Camera* c) { c->setScaleX(-1.0f); }, window,
         true, Rect(-kWidth, 0, kWidth, kHeight)},
        {"2D, turned", Director::Projection::TwoD, [](Camera* c) { c->setRotation(30); }, window, false,
         Rect()},
        {"3D perspective", Director::Projection::ThreeD, [](Camera*) {}, window, false, Rect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The hooks live for one row only, so the rectangle of this row cannot reach the next one.
        VisibleRectHooks hooks(row.visible);
        Camera* camera = defaultCamera(row.projection);
        row.place(camera);
        const Rect* inWorld = camera->getVisibleRectInWorld();
        // This assertion stops the test on a mismatch, so the comparisons below run only with a
        // rectangle that was expected.
        ASSERT_EQ(inWorld != nullptr, row.available);
        if (inWorld != nullptr) {
            EXPECT_NEAR(inWorld->origin.x, row.expected.origin.x, 1e-2f);
            EXPECT_NEAR(inWorld->origin.y, row.expected.origin.y, 1e-2f);
            EXPECT_NEAR(inWorld->size.width, row.expected.size.width, 1e-2f);
            EXPECT_NEAR(inWorld->size.height, row.expected.size.height, 1e-2f);
        }
    }
    // The answer follows a later move of the camera.
    VisibleRectHooks hooks(window);
    // The first query is made before the move on purpose: an answer kept from it would still have
    // its origin at 0 and not at 100. The turn by 45 degrees must then take the rectangle away
    // altogether.
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    ASSERT_NE(camera->getVisibleRectInWorld(), nullptr);
    camera->setPositionXY(100, 0);
    ASSERT_NE(camera->getVisibleRectInWorld(), nullptr);
    EXPECT_NEAR(camera->getVisibleRectInWorld()->origin.x, 100.0f, 1e-2f);
    camera->setRotation(45);
    EXPECT_EQ(camera->getVisibleRectInWorld(), nullptr);
}

// The eye stands over the window's centre at the director's eye distance, and the far plane
// reaches half a window height, 480 units, beyond the plane z = 0.
TEST_F(CameraTest, TheDefault3DCameraLooksDownFromTheEyeDistanceAtTheWindowsCentre) {
    Camera* camera = defaultCamera(Director::Projection::ThreeD);
    const float zEye = director->getZEye();
    const float nearPlane = 10.0f;
    const float farPlane = zEye + kHeight / 2.0f;
    EXPECT_TRUE(vec3Near(camera->getPosition3D(), Vec3(kWidth / 2, kHeight / 2, zEye), 1e-3f));
    EXPECT_FLOAT_EQ(camera->getFarPlane(), farPlane);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), nearPlane);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), kWidth / kHeight);

    // gluPerspective(60, 2/3, 10, far) by hand, and the view of an unrotated eye at (320, 480, zEye).
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    // f is 1/tan(30°), about 1.732, half of the 60 degree field of view. The x scale divides it by
    // the aspect ratio: 1.732 / 0.667 is about 2.598. The -1 copies the distance in front of the
    // eye into w, which makes the later division shrink far things.
    const Mat4 projection = columns({f / (kWidth / kHeight), 0, 0, 0, 0, f, 0, 0, 0, 0,
                                     (farPlane + nearPlane) / (nearPlane - farPlane), -1, 0, 0,
                                     2 * farPlane * nearPlane / (nearPlane - farPlane), 0});
    // The view is the inverse of the camera's placement; for a camera that is only moved, that is
    // the negated position in the last column.
    const Mat4 view = columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kWidth / 2, -kHeight / 2, -zEye, 1});
    EXPECT_TRUE(mat4Near(camera->getProjectionMatrix(), projection, 1e-4f));
    EXPECT_TRUE(mat4Near(camera->getViewMatrix(), view, 1e-3f));
    // The view stands on the right, so it is applied to a point first and the projection second.
    EXPECT_TRUE(mat4Near(camera->getViewProjectionMatrix(), projection * view, 1e-3f));

    // The plane z = 0 nearly fills the window: the eye distance is chosen for that.
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(320, 480, 0)), Vec2(320, 480), 1e-2f));
    // The corners get a whole pixel of tolerance where the centre gets a hundredth. An exact fill
    // would need an eye distance of 480/tan(30°), about 831.4, and any difference from that shifts
    // the corners but leaves the centre alone.
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(0, 0, 0)), Vec2(0, 0), 1.0f));
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(640, 960, 0)), Vec2(640, 960), 1.0f));

    // Unprojecting and projecting again returns the screen point at any depth.
    for (float depth : {-1.0f, 0.0f, 0.5f, 0.9f}) {
        // Depth -1 lies outside the usual range of 0 to 1: it is a point about halfway between the
        // eye and the near plane. It must survive the round trip unclamped like the others.
        SCOPED_TRACE(depth);
        const Vec3 world = camera->unprojectGL(Vec3(100, 200, depth));
        EXPECT_TRUE(vec2Near(camera->projectGL(world), Vec2(100, 200), 1e-2f));
    }
    // Screen depth 0 is the near plane, 10 in front of the eye; 1 the far plane.
    EXPECT_NEAR(camera->unprojectGL(Vec3(320, 480, 0)).z, zEye - nearPlane, 1e-2f);
    // The expected z is -480. The tolerance is wider here because perspective depth is crowded
    // towards the far plane, where a small rounding in depth becomes a large step in z.
    EXPECT_NEAR(camera->unprojectGL(Vec3(320, 480, 1)).z, zEye - farPlane, 0.5f);
}

TEST_F(CameraTest, AnyOtherProjectionLeavesTheCameraAsItWas) {
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    // This is a copy of the matrix, so the later comparison is against the values from before the
    // second initDefault.
    const Mat4 before = camera->getProjectionMatrix();
    // A position other than the origin would reveal an initDefault that resets the camera. Under
    // the custom projection it must report success and yet change neither matrix nor position.
    camera->setPosition3D(Vec3(5, 6, 7));
    useProjection(Director::Projection::Custom);
    EXPECT_TRUE(camera->initDefault());
    EXPECT_EQ(camera->getProjectionMatrix(), before);
    EXPECT_EQ(camera->getPosition3D(), Vec3(5, 6, 7));
}

TEST_F(CameraTest, APerspectiveCameraStoresItsParametersAndRendersBeforeTheDefaultOne) {
    Camera* camera = Camera::createPerspective(45.0f, 1.5f, 1.0f, 500.0f);
    Mat4 expected;
    Mat4::createPerspective(45.0f, 1.5f, 1.0f, 500.0f, &expected);
    // The comparison is exact: the camera has to hold the very matrix Mat4::createPerspective
    // gives for the same four arguments.
    EXPECT_EQ(camera->getProjectionMatrix(), expected);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1.5f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 1.0f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 500.0f);
    EXPECT_EQ(camera->getDepth(), -1);
    // In all these cases the order is 32512 plus the depth: depth -1 gives 32511, -128 gives 32384
    // and 127 gives 32639. The two extremes are the ends of the signed 8-bit range, and must not
    // wrap round.
    EXPECT_EQ(camera->getRenderOrder(), 32511);
    EXPECT_EQ(Camera::create()->getRenderOrder(), 32512);
    EXPECT_EQ(camera->getCameraFlag(), 1);
    camera->setDepth(-128);
    EXPECT_EQ(camera->getRenderOrder(), 32384);
    camera->setDepth(127);
    EXPECT_EQ(camera->getRenderOrder(), 32639);
}

TEST_F(CameraTest, LookAtTurnsTheCamerasViewAxisOntoTheTarget) {
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
    camera->setPosition3D(Vec3(100, 0, 0));
    camera->lookAt(Vec3(0, 0, 0), Vec3(0, 1, 0));
    // The camera's axes in the world: x to -z, y stays up, its back (z) towards +x.
    const Mat4 world = camera->getNodeToWorldTransform();
    // Each column of the world matrix is one of the camera's axes. A camera looks along its own
    // negative z, so for a camera at x = 100 facing the origin the z column points to +x, away
    // from the target.
    EXPECT_TRUE(vec3Near(Vec3(world.m[0], world.m[1], world.m[2]), Vec3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(vec3Near(Vec3(world.m[4], world.m[5], world.m[6]), Vec3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(vec3Near(Vec3(world.m[8], world.m[9], world.m[10]), Vec3(1, 0, 0), 1e-5f));

    // Depth in view is the distance along the view direction, whatever the sideways offset.
    const struct {
        // The view direction is -x from x = 100, so the depth is 100 - x: 50 for the second point,
        // and -50 for the third, which lies behind the camera. The y and z offsets play no part.
        Vec3 point;
        float depth;
    } rows[] = {{{0, 0, 0}, 100}, {{50, 7, 3}, 50}, {{150, -20, 40}, -50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.point.x << ", " << row.point.y << ", " << row.point.z);
        Mat4 transform;
        Mat4::createTranslation(row.point, &transform);
        EXPECT_NEAR(camera->getDepthInView(transform), row.depth, 1e-3f);
    }
    // The target projects to the middle of the window.
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(0, 0, 0)), Vec2(kWidth / 2, kHeight / 2), 1e-2f));
}

TEST_F(CameraTest, DepthInViewOfTheDefault3DCameraIsTheDistanceBelowTheEye) {
    Camera* camera = defaultCamera(Director::Projection::ThreeD);
    Mat4 transform;
    Mat4::createTranslation(10, 20, -50, &transform);
    transform.rotate(Quaternion(Vec3(0, 0, 1), 1.0f)); // only the translation counts
    // The eye is at z = zEye looking down, so a node at z = -50 is zEye + 50 away.
    EXPECT_NEAR(camera->getDepthInView(transform), director->getZEye() + 50.0f, 1e-3f);
}

TEST_F(CameraTest, TheViewFollowsTheCameraAndItsParents) {
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    const Mat4 before = camera->getViewProjectionMatrix();
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(100, 100, 0)), Vec2(100, 100), 1e-3f));

    // A camera move shifts the picture the other way: 100 - (-50) = 150 and 100 - 20 = 80.
    camera->setPosition3D(Vec3(-50, 20, 0));
    EXPECT_NE(camera->getViewProjectionMatrix(), before);
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(100, 100, 0)), Vec2(150, 80), 1e-3f));

    Node* parent = Node::create();
    parent->addChild(camera);
    // The parent's -50 adds to the camera's own -50, so the camera stands at x = -100 in the world
    // and the point lands at 100 + 100 = 200.
    parent->setPositionXY(-50, 0);
    EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(100, 100, 0)), Vec2(200, 80), 1e-3f));
    parent->removeAllChildren();
}

TEST_F(CameraTest, TheCachedViewFollowsEveryWayTheCamerasPlaceCanChange) {
    // The view is kept until some node's transform or parent changes: each row fills the cache, changes
    // the camera's place one way, and projects again. The camera sits under `parent`, itself under
    // `grandparent` when the row says so.
    struct Row {
        const char* name;
        bool nested;
        // The third node is the grandparent in a nested row; otherwise it is an unconnected node
        // that can serve as a new parent.
        std::function<void(Camera*, Node*, Node*)> change;
        Vec2 expected; // where (100, 100) lands afterwards
    };
    // Each expected point is (100, 100) minus the camera's new world position: a grandparent at
    // (10, 0) gives (90, 100), and a matrix lifting the parent by 30 gives (100, 70). A move in
    // depth leaves the point where it was, so that row is decided by the matrix and depth checks
    // after the projection.
    const Row rows[] = {
        {"the camera moves", false, [](Camera* c, Node*, Node*) { c->setPositionXY(-50, 20); },
         Vec2(150, 80)},
        {"the camera moves in depth", false, [](Camera* c, Node*, Node*) { c->setPositionZ(-40); },
         Vec2(100, 100)},
        {"its parent moves", false, [](Camera*, Node* p, Node*) { p->setPositionXY(-50, 0); },
         Vec2(150, 100)},
        {"its parent is given a matrix", false,
         [](Camera*, Node* p, Node*) {
             Mat4 m;
             Mat4::createTranslation(0, 30, 0, &m);
             p->setNodeToParentTransform(m);
         },
         Vec2(100, 70)},
        {"it moves to another parent", false,
         [](Camera* c, Node* p, Node* other) {
             // The extra reference keeps the camera alive while it has no parent; it is given back
             // once the new parent holds it.
             c->retain();
             p->removeChild(c, false);
             other->setPositionXY(10, 0);
             other->addChild(c);
             c->release();
         },
         Vec2(90, 100)},
        {"its grandparent moves", true, [](Camera*, Node*, Node* g) { g->setPositionXY(10, 0); },
         Vec2(90, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Camera* camera = defaultCamera(Director::Projection::TwoD);
        Node* parent = Node::create();
        Node* other = Node::create();
        parent->addChild(camera);
        if (row.nested) {
            other->addChild(parent);
        }
        // This projection and the depth query below fill the cache before the change; without them
        // the row could pass even if nothing ever invalidated it.
        EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(100, 100, 0)), Vec2(100, 100), 1e-3f));
        EXPECT_EQ(camera->getDepthInView(Mat4()), 0.0f);
        row.change(camera, parent, other);
        EXPECT_TRUE(vec2Near(camera->projectGL(Vec3(100, 100, 0)), row.expected, 1e-3f));
        // The view is worked out afresh from the node's world transform and compared exactly, so
        // the cached one may not differ even by a rounding.
        const Mat4 expectedView = camera->getNodeToWorldTransform().getInversed();
        EXPECT_EQ(camera->getViewMatrix(), expectedView);
        // The origin's z in view space is element 14, and depth counts positive in front, hence
        // the sign. For the camera at z = -40 the element is 40 and the depth -40: the origin is
        // behind it.
        EXPECT_EQ(camera->getDepthInView(Mat4()), -expectedView.m[14]);
        other->removeAllChildren();
        parent->removeAllChildren();
    }
}

TEST_F(CameraTest, FrustumCullingFollowsTheCamerasPlace) {
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    const AABB inside(Vec3(100, 100, -1), Vec3(200, 200, 1));
    const AABB left(Vec3(-300, 100, -1), Vec3(-200, 200, 1));
    // This box crosses the window's left edge at x = 0; a partial overlap counts as visible.
    const AABB straddling(Vec3(-300, 100, -1), Vec3(10, 200, 1));
    const AABB beyondFar(Vec3(100, 100, -3000), Vec3(200, 200, -2000));
    EXPECT_TRUE(camera->isVisibleInFrustum(inside));
    EXPECT_FALSE(camera->isVisibleInFrustum(left));
    EXPECT_TRUE(camera->isVisibleInFrustum(straddling));
    EXPECT_FALSE(camera->isVisibleInFrustum(beyondFar)); // the camera tests near and far too

    // At x = -700 the camera covers -700 to -60, so the two boxes swap their answers. Both were
    // asked about before the move, so a frustum kept from the old place would fail here.
    camera->setPosition3D(Vec3(-700, 0, 0));
    EXPECT_TRUE(camera->isVisibleInFrustum(left));
    EXPECT_FALSE(camera->isVisibleInFrustum(inside));
}

TEST_F(CameraTest, AVisitNotesWhetherTheCamerasTransformChanged) {
    Camera* camera = defaultCamera(Director::Projection::TwoD);
    // The first visit of a new camera counts as a change. The flag describes the latest visit
    // only: a second one without a move clears it, and the next move sets it again.
    camera->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(camera->isViewProjectionUpdated());
    camera->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FALSE(camera->isViewProjectionUpdated());
    camera->setPositionXY(3, 4);
    camera->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(camera->isViewProjectionUpdated());
}

TEST_F(CameraTest, CamerasRegisterWithTheSceneTheyEnterAndResortWhenTheirDepthChanges) {
    Scene* scene = Scene::create();
    Camera* extra = Camera::create();
    scene->addChild(extra);
    EXPECT_EQ(extra->getRegisteredScene(), nullptr); // not running yet
    scene->onEnter();
    EXPECT_EQ(extra->getRegisteredScene(), scene);
    // At equal depth the default camera comes first. Once depths differ, the list runs from the
    // lowest to the highest, which is the order the next checks rely on.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), extra}));

    extra->setDepth(-3);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{extra, scene->getDefaultCamera()}));
    extra->setDepth(-3); // unchanged: nothing to do
    // -4 is below the other camera's -3, so the default camera moves back to the front: changing
    // either camera's depth must re-sort the list.
    scene->getDefaultCamera()->setDepth(-4);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), extra}));

    // Registering twice with the same scene keeps one entry; leaving the tree unregisters.
    extra->setScene(scene);
    EXPECT_EQ(scene->getCameras().size(), 2u);
    // Removal drops the parent's reference, so the test holds its own until the other scene has
    // taken the camera.
    extra->retain();
    extra->removeFromParentAndCleanup(false);
    EXPECT_EQ(extra->getRegisteredScene(), nullptr);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera()}));

    Scene* other = Scene::create();
    other->onEnter();
    // This scene is already running, so adding the camera registers it at once. It keeps its depth
    // of -3 and goes ahead of that scene's default camera at 0.
    other->addChild(extra);
    extra->release();
    EXPECT_EQ(extra->getRegisteredScene(), other);
    EXPECT_EQ(other->getCameras(), (std::vector<Camera*>{extra, other->getDefaultCamera()}));

    // No director runs these scenes, so each onEnter made by hand is matched by an onExit here.
    other->onExit();
    other->cleanup();
    scene->onExit();
    scene->cleanup();
}

TEST_F(CameraTest, EveryCameraStartsWithADepthBrushOfDepthOne) {
    Camera* camera = Camera::create();
    auto* brush = static_cast<CameraBackgroundDepthBrush*>(camera->getBackgroundBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_FLOAT_EQ(brush->getDepth(), 1.0f);
    EXPECT_FALSE(brush->isClearColorMask());
    // The quad covers clip space: top-left, bottom-left, top-right, bottom-right.
    const auto* quad = brush->getQuad();
    // Each row is x, y, u, v. The texture coordinates follow from the corner as (x + 1) / 2 and (y
    // + 1) / 2, so the top-left corner (-1, 1) gives (0, 1).
    const float expected[4][4] = {{-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, 1, 1, 1}, {1, -1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quad[i].x, expected[i][0]);
        EXPECT_EQ(quad[i].y, expected[i][1]);
        EXPECT_EQ(quad[i].u, expected[i][2]);
        EXPECT_EQ(quad[i].v, expected[i][3]);
        EXPECT_EQ(quad[i].z, 0.0f);
        EXPECT_EQ(quad[i].a, 1);
    }

    // The test's own reference keeps the brush alive after the camera lets go of it. The count
    // taken next includes both holders, so clearing the camera's brush must lower it by exactly
    // one.
    brush->retain();
    const unsigned int heldByCamera = brush->getReferenceCount();
    camera->setBackgroundBrush(nullptr);
    EXPECT_EQ(camera->getBackgroundBrush(), nullptr);
    camera->clearBackground(); // no brush: nothing to draw
    EXPECT_EQ(brush->getReferenceCount(), heldByCamera - 1);
    camera->setBackgroundBrush(brush);
    // The camera took its own reference when the brush was set again, so the test can give up its
    // share and the brush remains valid.
    brush->release();
    EXPECT_EQ(camera->getBackgroundBrush(), brush);
}

TEST_F(CameraTest, TheDefaultViewportIsSharedByAllCameras) {
    // The viewport is static state, so the earlier one is put back at the end or it would leak
    // into later tests. The left edge of 10.5 shows that fractions are kept.
    const Rect saved = Camera::getDefaultViewport();
    Camera::setDefaultViewport(10.5f, 20.0f, 300.0f, 400.0f);
    EXPECT_TRUE(Camera::getDefaultViewport().equals(Rect(10.5f, 20.0f, 300.0f, 400.0f)));
    Camera::setDefaultViewport(saved.origin.x, saved.origin.y, saved.size.width, saved.size.height);
}

} // namespace
} // namespace tessel
