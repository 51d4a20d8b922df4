// Resizing the SDL window re-lays the director's GL view out: the frame takes the window's new size, the
// design resolution keeps its policy, and the next frame draws over the whole new surface.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "support/DirectorView.h"

namespace tessel {
namespace {

TEST(HostResize, AResizedWindowGivesTheViewItsNewSizeUnderTheSamePolicy) {
    GLViewImpl* view = test::installDirectorView("sdl-window");
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    view->setDesignResolutionSize(32, 48, ResolutionPolicy::FIXED_WIDTH);
    director->runWithScene(Scene::create());
    director->mainLoop();
    ASSERT_FLOAT_EQ(view->getScaleX(), 2.0f);

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 128, 96);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width != 128) {
        GTEST_SKIP() << "this SDL video driver does not resize its windows";
    }
    director->mainLoop(); // the frame polls the resize first, then draws at the new size

    EXPECT_EQ(view->getEAGLView()->getRenderer()->backingSize().width, 128.0f);
    EXPECT_EQ(view->getFrameSize().width, 128.0f);
    EXPECT_EQ(view->getFrameSize().height, 96.0f);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::FIXED_WIDTH);
    // A fixed width of 32 over 128 pixels: scale 4, and the design height follows the window (96 / 4).
    EXPECT_FLOAT_EQ(view->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 32.0f);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 24.0f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 128);
    EXPECT_EQ(viewport[3], 96);

    director->end();
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

} // namespace
} // namespace tessel
