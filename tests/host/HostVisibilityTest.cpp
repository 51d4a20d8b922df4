// A window out of sight is the application in the background: the SDL host reports a minimised or
// hidden window once, and a restored or shown one once, and the view hands each change to the single
// application object during the frame's event poll.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/linux/SdlWindowHost.h"
#include "support/DirectorView.h"

namespace tessel {
namespace {

SDL_Event windowEvent(uint8_t which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    return event;
}

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(HostVisibility, AMinimisedOrHiddenWindowIsReportedOnceAndItsReturnOnce) {
    SdlWindowHost host;
    GLSurfaceConfig config;
    config.widthInPoints = 32;
    config.heightInPoints = 32;
    ASSERT_TRUE(host.create(config));
    const HostTouchHandler ignore = [](HostTouchPhase, int, const intptr_t*, const float*, const float*) {};
    bool visible = true;
    EXPECT_TRUE(host.pollEvents(ignore));
    EXPECT_FALSE(host.takeVisibilityChange(&visible));

    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(host.pollEvents(ignore));
    ASSERT_TRUE(host.takeVisibilityChange(&visible));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(host.takeVisibilityChange(&visible));

    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    push(windowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_TRUE(host.pollEvents(ignore));
    ASSERT_TRUE(host.takeVisibilityChange(&visible));
    EXPECT_TRUE(visible);

    // Hidden and back within one poll: nothing changed by the end of it.
    push(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    push(windowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_TRUE(host.pollEvents(ignore));
    EXPECT_FALSE(host.takeVisibilityChange(&visible));
}

class RecordingApplication final : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { heard.push_back("background"); }
    void applicationWillEnterForeground() override { heard.push_back("foreground"); }
    std::vector<std::string> heard;
};

TEST(HostVisibility, TheFramesPollTellsTheApplicationOfTheBackgroundAndTheForeground) {
    RecordingApplication application;
    GLViewImpl* view = test::installDirectorView("sdl-window");
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop();

    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    director->mainLoop();
    EXPECT_EQ(application.heard, std::vector<std::string>{"background"});
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    director->mainLoop();
    EXPECT_EQ(application.heard, (std::vector<std::string>{"background", "foreground"}));

    director->end();
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

} // namespace
} // namespace tessel
