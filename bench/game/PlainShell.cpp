// The floor of the start-up benchmark: the game's shell with everything the game adds taken away. It
// makes the same headless surface, GL view and director, runs one frame of a plain scene and exits.
#include <memory>

#include "2d/Scene.h"
#include "base/Director.h"
#include "math/Rect.h"
#include "platform/Application.h"
#include "platform/GLSurfaceHost.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"

namespace {

class PlainApplication final : public tessel::Application {
public:
    bool applicationDidFinishLaunching() override {
        tessel::Director* director = tessel::Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(640, 960, tessel::ResolutionPolicy::FIXED_WIDTH);
        director->setAnimationInterval(1.0f / 60.0f);
        director->replaceScene(tessel::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace

int main() {
    using namespace tessel;
    PlainApplication app;
    GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
    GLViewImpl::convertAttrs();
    std::unique_ptr<TSEAGLView> surface =
        TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, 640, 960),
                                  GLViewImpl::getPixelFormat(), GLViewImpl::getDepthFormat());
    if (!surface) {
        return 1;
    }
    GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
    if (!view) {
        return 1;
    }
    Director::getInstance()->setOpenGLView(view);
    app.setFrameLimit(1);
    const int status = app.run();
    Director::getInstance()->purgeDirector();
    return status;
}
