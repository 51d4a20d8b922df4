// Entry point of the game on Linux: the application shell. Makes the game's application object, the GL
// surface (a window, or an off-screen buffer with --headless) and the director's view over it, then runs
// the application until the window closes, the frame count is reached or a signal asks it to stop.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "CommandLine.h"
#include "Screenshot.h"
#include "app/AppDelegate.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "math/Rect.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

void requestStop(int) {
    tessel::Application::requestStop();
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine options = CommandLine::parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "game: %s\n%s", options.error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (!options.resourceRoot.empty()) {
        // A mistyped folder would run the game with no resources at all and no word why.
        std::error_code error;
        if (!std::filesystem::is_directory(options.resourceRoot, error)) {
            std::fprintf(stderr, "game: --resources '%s' %s\n", options.resourceRoot.c_str(),
                         std::filesystem::exists(options.resourceRoot, error) ? "is not a folder"
                                                                              : "does not exist");
            return 2;
        }
        tessel::LinuxFileUtils::setResourceRoot(options.resourceRoot);
    }
    // Found out now, not after a long run that then has nowhere to put its picture.
    if (!options.screenshotPath.empty()) {
        std::string why;
        if (!canCreateScreenshot(options.screenshotPath, &why)) {
            std::fprintf(stderr, "game: --screenshot '%s' cannot be written: %s\n",
                         options.screenshotPath.c_str(), why.c_str());
            return 2;
        }
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    using namespace tessel;
    AppDelegate app;
    app.initGLContextAttrs();
    GLViewImpl::convertAttrs();

    // Headless only when asked for: a window that fails to open is an error, never a silent fallback.
    const char* hostName = options.headless ? "egl-headless" : "sdl-window";
    std::unique_ptr<GLSurfaceHost> host = createGLSurfaceHost(hostName);
    std::unique_ptr<TSEAGLView> surface;
    if (host) {
        surface = TSEAGLView::viewWithFrame(std::move(host),
                                            Rect(0, 0, AppDelegate::kDesignWidth, AppDelegate::kDesignHeight),
                                            GLViewImpl::getPixelFormat(), GLViewImpl::getDepthFormat());
    }
    if (!surface) {
        std::fprintf(stderr, "game: cannot open the %s surface%s\n", hostName,
                     options.headless ? "" : " (use --headless to run without a window)");
        return 1;
    }
    GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
    if (!view) {
        std::fprintf(stderr, "game: cannot make the GL view\n");
        return 1;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    if (options.showStats) {
        director->setDisplayStats(true);
    }

    // Read back after the frame is drawn and before the swap, which leaves the back buffer undefined.
    // Every frame is read, so that a run stopped early (a signal, the window closed) still has its last
    // frame.
    FramePixels lastFrame;
    bool haveFrame = false;
    long framesDrawn = 0; // out here: the listener below outlives this block
    if (!options.screenshotPath.empty()) {
        director->getEventDispatcher()->addCustomEventListener(
            Director::kEventAfterDraw, [&, view](EventCustom*) {
                ++framesDrawn;
                haveFrame = readFramePixels(*view, &lastFrame);
            });
    }

    app.setFrameLimit(options.frameCount);
    int status = app.run();
    if (!options.screenshotPath.empty()) {
        if (!haveFrame) {
            std::fprintf(stderr, "game: no frame was drawn: no screenshot written to '%s'\n",
                         options.screenshotPath.c_str());
            status = 1;
        } else if (!writeFramePng(options.screenshotPath, lastFrame)) {
            status = 1;
        }
    }
    // A purge from the console may have ended the director already.
    if (Director* live = Director::getInstanceIfExists()) {
        live->purgeDirector();
    }
    return status;
}
