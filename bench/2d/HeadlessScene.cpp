/*
 * Sets up the shared drawing environment for benchmarks and provides their median. The first
 * headlessScene call makes the EGL context, then prepares the director and renderer, and finally
 * runs an empty scene; later calls return the stored result.
 */
#include "HeadlessScene.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Rect.h"
#include "platform/linux/EglContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/RendererCameraHooks.h"

namespace tessel::bench {
namespace {

// Forwards the camera queries to the hooks it wraps and replaces only the visible rectangle,
// answering with the whole surface.
class SurfaceHooks : public RendererCameraHooks {
public:
    explicit SurfaceHooks(RendererCameraHooks* sceneGraph) : _sceneGraph(sceneGraph) {}
    bool getVisitingCameraDepth(const Mat4& transform, float* outDepth) const override {
        return _sceneGraph->getVisitingCameraDepth(transform, outDepth);
    }
    bool isVisitingDefaultCamera() const override { return _sceneGraph->isVisitingDefaultCamera(); }
    Vec2 projectWithVisitingCamera(const Vec3& worldPoint) const override {
        return _sceneGraph->projectWithVisitingCamera(worldPoint);
    }
    Rect getVisibleRect() const override { return Rect(0, 0, float(kSurfaceWidth), float(kSurfaceHeight)); }

private:
    RendererCameraHooks* _sceneGraph;
};

} // namespace

Scene* headlessScene() {
    // The lambda runs once, so a failed context is remembered as null and not tried again.
    static Scene* made = []() -> Scene* {
        // Comes before the GL work below, which needs a current context; static, so it outlives
        // this lambda.
        static EglContext context;
        if (!context.initHeadless(kSurfaceWidth, kSurfaceHeight)) {
            return nullptr;
        }
        Director* director = Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::getInstance();
        director->setWinSize(Size(kSurfaceWidth, kSurfaceHeight));
        director->setProjection(Director::Projection::TwoD);
        Camera::setDefaultViewport(0, 0, kSurfaceWidth, kSurfaceHeight);
        director->getRenderer()->initGLView();
        // The installed hooks are fetched before the replacement goes in; the other way round, the
        // wrapper would forward to itself without end.
        static SurfaceHooks hooks(RendererCameraHooks::get());
        RendererCameraHooks::install(&hooks);
        Scene* scene = Scene::create();
        scene->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(scene);
        // No main loop runs here to switch scenes, so the switch is made by hand.
        director->setNextScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
        glDisable(GL_DEPTH_TEST);
        return scene;
    }();
    return made;
}

// Sorts its own copy, so the caller's series keeps its order; 4, 1, 3, 2 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace tessel::bench
