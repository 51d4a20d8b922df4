// Entry point of the game on Linux: the application shell. Makes the game's application object, the GL
// surface (a window, or an off-screen buffer with --headless) and the director's view over it, then runs
// the application until the window closes, the frame count is reached, a play script ends or a signal
// asks it to stop; then the game saves as it does when sent to the background.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "FrameTimeRecord.h"
#include "PlayRunner.h"
#include "PlayScript.h"
#include "Screenshot.h"
#include "app/AppDelegate.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/RandomHelper.h"
#include "base/ResourceMisses.h"
#include "base/Scheduler.h"
#include "data/GameUtils.h"
#include "math/Rect.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/TextureCache.h"

namespace {

// The signal that asked the run to stop, for the exit status; 0 while none has.
volatile std::sig_atomic_t s_stopSignal = 0;

void requestStop(int signal) {
    s_stopSignal = signal;
    tessel::Application::requestStop();
}

// A mistyped folder would run the game with no resources at all and no word why. `source` names where
// the folder came from in the message.
bool isResourceFolder(const char* source, const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    std::fprintf(stderr, "game: %s '%s' %s\n", source, folder.c_str(),
                 std::filesystem::exists(folder, error) ? "is not a folder" : "does not exist");
    return false;
}

// The save folder made when missing and proved writable by a file made and removed there; false with
// the reason in outWhy. Found out at start, not at the first save long into a run.
bool prepareSaveDir(const std::string& folder, std::string* outWhy) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        *outWhy = error.message();
        return false;
    }
    if (!std::filesystem::is_directory(folder, error)) {
        *outWhy = "it is not a folder";
        return false;
    }
    std::string name = (std::filesystem::path(folder) / ".write-probe-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *outWhy = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

// Every frame is exactly one animation interval later than the last on the game clock, and a texture
// decoded on the loader thread, a reply or a clock reading is answered at the next run however long it
// took, so a scripted run repeats frame for frame on a slow or busy machine.
void useFixedStep(tessel::Director* director) {
    director->getTextureCache()->setAnswersWaitForLoads(true);
    director->getScheduler()->setWaitsForExpectedFunctions(true);
    director->setTimeSource([director](int64_t* outMicroseconds) {
        const auto step = int64_t(double(director->getAnimationInterval()) * 1e6 + 0.5);
        *outMicroseconds = int64_t(director->getTotalFrames()) * step;
        return true;
    });
}

// Whether SDL has somewhere to open a window: an X or Wayland display, or a driver asked for by name.
// Asked before SDL starts, which would otherwise print its own warnings about the session first.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    return false;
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
        if (!isResourceFolder("--resources", options.resourceRoot)) {
            return 2;
        }
        tessel::LinuxFileUtils::setResourceRoot(options.resourceRoot);
    } else if (const char* fromEnv = std::getenv(tessel::LinuxFileUtils::kResourcesEnv);
               fromEnv && *fromEnv) {
        if (!isResourceFolder(tessel::LinuxFileUtils::kResourcesEnv, fromEnv)) {
            return 2;
        }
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
    std::unique_ptr<FrameTimeRecord> frameTimes;
    if (!options.frameTimesPath.empty()) {
        std::string why;
        frameTimes = FrameTimeRecord::open(options.frameTimesPath, &why);
        if (!frameTimes) {
            std::fprintf(stderr, "game: --frame-times '%s' cannot be written: %s\n",
                         options.frameTimesPath.c_str(), why.c_str());
            return 2;
        }
    }
    if (!options.saveDir.empty()) {
        std::string why;
        if (!prepareSaveDir(options.saveDir, &why)) {
            std::fprintf(stderr, "game: --save-dir '%s' cannot be used: %s\n", options.saveDir.c_str(),
                         why.c_str());
            return 2;
        }
        std::error_code ignored;
        const std::string absolute = std::filesystem::absolute(options.saveDir, ignored).string();
        tessel::FileUtils::getInstance()->setWritablePath(absolute.back() == '/' ? absolute : absolute + "/");
    }
    // Read whole before the game starts: a malformed line ends the run before anything is played.
    std::unique_ptr<PlayRunner> runner;
    if (!options.playPath.empty()) {
        PlayScript script;
        std::string why;
        if (!PlayScript::load(options.playPath, &script, &why)) {
            std::fprintf(stderr, "play: %s: %s\n", options.playPath.c_str(), why.c_str());
            return 1;
        }
        runner = std::make_unique<PlayRunner>(std::move(script), options.playPath);
    }
    if (options.hasSeed) {
        fixRandomSeed(options.seed);
        tessel::RandomHelper::getEngine().seed(options.seed);
    }
    if (!options.headless && !hasDisplay()) {
        std::fputs("game: no display: pass --headless\n", stderr);
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    using namespace tessel;
    AppDelegate app;
    if (options.testAdClient) {
        app.useTestAdClient();
    }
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
    if (options.fixedStep) {
        useFixedStep(director);
        // A person at a window still sees the game at its own pace.
        app.setPaced(!options.headless);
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

    if (frameTimes) {
        frameTimes->listenTo(director);
        if (runner) {
            frameTimes->leaveOut([&runner] { return runner->screenshotNanoseconds(); });
        }
    }
    if (runner) {
        director->getEventDispatcher()->addCustomEventListener(
            Director::kEventAfterDraw, [&runner](EventCustom*) { runner->onFrameDrawn(); });
    }

    app.setFrameLimit(options.frameCount);
    int status = app.run();
    if (runner) {
        if (!runner->finished()) {
            std::fprintf(stderr, "play: %s: the run ended before the script did\n", options.playPath.c_str());
        } else if (!runner->failure().empty()) {
            std::fprintf(stderr, "%s\n", runner->failure().c_str());
        }
        if (status == 0) {
            status = runner->status();
        }
    }
    if (!options.screenshotPath.empty()) {
        if (!haveFrame) {
            std::fprintf(stderr, "game: no frame was drawn: no screenshot written to '%s'\n",
                         options.screenshotPath.c_str());
            status = 1;
        } else if (!writeFramePng(options.screenshotPath, lastFrame)) {
            status = 1;
        }
    }
    if (frameTimes && !frameTimes->close()) {
        status = 1;
    }
    if (s_stopSignal != 0) {
        std::fprintf(stderr, "game: stopped by signal %d: saving\n", int(s_stopSignal));
    }
    // The window's close, a signal or the frame limit: the game saves as it does in the background.
    if (Director* live = Director::getInstanceIfExists(); live && live->getRunningScene()) {
        app.applicationWillTerminate();
    }
    // A purge from the console may have ended the director already.
    if (Director* live = Director::getInstanceIfExists()) {
        live->purgeDirector();
    }
    // Stopped by a signal, the run ends as a program killed by it would report it to a shell; a failure
    // of its own (no screenshot) keeps its status.
    if (status == 0 && s_stopSignal != 0) {
        status = 128 + s_stopSignal;
    }
    if (options.audit) {
        const std::vector<std::string> misses = ResourceMisses::lines();
        const std::vector<std::string> damaged = ResourceMisses::damagedLines();
        for (const std::string& line : misses) {
            std::fprintf(stderr, "audit: missing %s\n", line.c_str());
        }
        for (const std::string& line : damaged) {
            std::fprintf(stderr, "audit: damaged %s\n", line.c_str());
        }
        std::fprintf(stderr, "audit: %zu missing resource%s\n", misses.size(), misses.size() == 1 ? "" : "s");
        std::fprintf(stderr, "audit: %zu damaged resource%s\n", damaged.size(),
                     damaged.size() == 1 ? "" : "s");
        if (status == 0 && (!misses.empty() || !damaged.empty())) {
            status = 3;
        }
    }
    return status;
}
