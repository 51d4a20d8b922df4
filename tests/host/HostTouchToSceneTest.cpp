// A finger on the SDL window reaches a node's touch listener in scene (design) coordinates: the host's
// pixels go through the view's touch slots, the design-resolution scale and the flip to GL coordinates.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/GLView.h"
#include "platform/Touch.h"
#include "platform/ios/GLViewImpl.h"
#include "support/DirectorView.h"

namespace tessel {
namespace {

SDL_Event finger(uint32_t type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = 7;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    return event;
}

TEST(HostTouchToScene, AFingerOnTheWindowReachesANodeListenerInDesignCoordinates) {
    GLViewImpl* view = test::installDirectorView("sdl-window");
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    // A design half the window's size: one design point is two pixels.
    view->setDesignResolutionSize(32, 48, ResolutionPolicy::CONTAIN);

    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    director->runWithScene(scene);
    director->mainLoop(); // the scene starts running, so its node's listener is live

    std::vector<Vec2> began;
    std::vector<Vec2> moved;
    std::vector<Vec2> ended;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        began.push_back(touch->getLocation());
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, Event*) { moved.push_back(touch->getLocation()); };
    listener->onTouchEnded = [&](Touch* touch, Event*) { ended.push_back(touch->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);

    for (SDL_Event event : {finger(SDL_FINGERDOWN, 0.25f, 0.25f), finger(SDL_FINGERMOTION, 0.5f, 0.75f),
                            finger(SDL_FINGERUP, 0.5f, 0.75f)}) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    director->mainLoop(); // the frame polls the view's events first

    // The 3D projection's unprojection is exact only to a few hundredths of a point.
    constexpr float kTolerance = 0.05f;
    // Window pixel (16, 24) is design point (8, 12) from the top, (8, 36) from the bottom in GL.
    ASSERT_EQ(began.size(), 1u);
    EXPECT_NEAR(began[0].x, 8.0f, kTolerance);
    EXPECT_NEAR(began[0].y, 36.0f, kTolerance);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].x, 16.0f, kTolerance);
    EXPECT_NEAR(moved[0].y, 12.0f, kTolerance);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(ended[0].x, 16.0f, kTolerance);
    EXPECT_NEAR(ended[0].y, 12.0f, kTolerance);

    director->end();
    director->mainLoop(); // the purge at the next loop ends the view and the director
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

} // namespace
} // namespace tessel
