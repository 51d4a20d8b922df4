// The scene graph's answers to the renderer: which camera is visiting and where things land.
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "renderer/RendererCameraHooks.h"

namespace tessel {
namespace {

// A running scene in the shared director, on a 640 x 960 window with the 2D projection.
Scene* runScene() {
    Director* director = Director::getInstance();
    director->setWinSize(Size(640, 960));
    director->setProjection(Director::Projection::TwoD);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->setNextScene();
    return scene;
}

TEST(SceneGraphCameraHooks, AreInstalledAndTellTheRunningScenesDefaultCameraApart) {
    RendererCameraHooks* hooks = RendererCameraHooks::get();
    ASSERT_NE(hooks, nullptr);

    Director* director = Director::getInstance();
    Scene* scene = runScene();
    ASSERT_EQ(director->getRunningScene(), scene);

    EXPECT_FALSE(hooks->isVisitingDefaultCamera()); // nothing visiting
    float depth = 0;
    EXPECT_FALSE(hooks->getVisitingCameraDepth(Mat4(), &depth));

    Camera* defaultCamera = scene->getDefaultCamera();
    Camera::setVisitingCamera(defaultCamera);
    EXPECT_TRUE(hooks->isVisitingDefaultCamera());
    Mat4 transform;
    Mat4::createTranslation(10, 20, -30, &transform);
    ASSERT_TRUE(hooks->getVisitingCameraDepth(transform, &depth));
    EXPECT_FLOAT_EQ(depth, defaultCamera->getDepthInView(transform));
    const Vec2 projected = hooks->projectWithVisitingCamera(Vec3(5, 6, 0));
    // The default 2D camera maps scene points one to one onto the window.
    EXPECT_NEAR(projected.x, 5.0f, 1e-3f);
    EXPECT_NEAR(projected.y, 6.0f, 1e-3f);

    Camera* userCamera = Camera::create();
    Camera::setVisitingCamera(userCamera);
    EXPECT_FALSE(hooks->isVisitingDefaultCamera());
    Camera::setVisitingCamera(nullptr);

    // The scene ran in the shared director: the next test starts from a fresh one.
    director->purgeDirector();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(SceneGraphCameraHooks, AnswerTheCullingQuestionsInOneCallAsTheSeparateCallsDo) {
    RendererCameraHooks* hooks = RendererCameraHooks::get();
    ASSERT_NE(hooks, nullptr);
    Director* director = Director::getInstance();
    Scene* scene = runScene();
    Camera* userCamera = Camera::create();
    // A camera away from the default place, so that the projection is not one to one.
    scene->getDefaultCamera()->setPosition3D(scene->getDefaultCamera()->getPosition3D() + Vec3(37, -11, 0));

    struct Row {
        const char* name;
        Camera* visiting;
        bool answers;
    };
    const Row rows[] = {{"nothing visiting", nullptr, false},
                        {"the default camera", scene->getDefaultCamera(), true},
                        {"a user camera", userCamera, false}};
    const Vec3 points[] = {Vec3(5, 6, 0), Vec3(-300.25f, 1200.5f, 0), Vec3(0.001f, -0.002f, 0)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Camera::setVisitingCamera(row.visiting);
        for (const Vec3& point : points) {
            Vec2 projected(-1, -1);
            Rect visible(-1, -1, -1, -1);
            ASSERT_EQ(hooks->projectForCulling(point, &projected, &visible), row.answers);
            if (!row.answers) {
                EXPECT_EQ(projected, Vec2(-1, -1));
                continue;
            }
            // The same bits as the separate calls: culling results must not move by a rounding.
            const Vec2 separately = hooks->projectWithVisitingCamera(point);
            EXPECT_EQ(projected.x, separately.x);
            EXPECT_EQ(projected.y, separately.y);
            EXPECT_TRUE(visible.equals(hooks->getVisibleRect()));
        }
    }
    Camera::setVisitingCamera(nullptr);
    director->purgeDirector();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace tessel
