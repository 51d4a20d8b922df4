// A text field in a scene on the SDL window (offscreen driver): text typed on the window reaches the
// attached field through the host's text input and shows in the frame as a label of that text does;
// Return ends the input, closes the keyboard and stops the host's text input.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/TextFieldTTF.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/IMEDispatcher.h"
#include "base/PoolManager.h"
#include "platform/ios/GLViewImpl.h"
#include "support/DirectorView.h"

namespace tessel {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 96;

void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushKeyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

int countBright(const std::vector<uint8_t>& rgba) {
    int count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        count += rgba[i] > 200 && rgba[i + 1] > 200 && rgba[i + 2] > 200;
    }
    return count;
}

TEST(SdlTextFieldTyping, TypedTextShowsInTheAttachedFieldAndReturnEndsTheInput) {
    GLViewImpl* view = test::installDirectorView("sdl-window");
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::CONTAIN);
    // The frame as drawn, read before the buffers swap.
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    EventListenerCustom* reader =
        director->getEventDispatcher()->addCustomEventListener(Director::kEventAfterDraw, [&](EventCustom*) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        });

    Scene* scene = Scene::create();
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 16);
    ASSERT_NE(field, nullptr);
    field->setTextColor(ColorRGBA(255, 255, 255, 255));
    field->setAnchorPoint(Vec2(0, 0));
    field->setPositionXY(4, 40);
    scene->addChild(field);
    director->runWithScene(scene);
    director->mainLoop();
    // The grey placeholder: nothing white yet.
    EXPECT_EQ(countBright(frame), 0);

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(SDL_IsTextInputActive());
    pushText("Hi");
    pushText("\xC3\xA9"); // a two-byte character
    director->mainLoop(); // the frame polls the window's events first
    EXPECT_EQ(field->getString(), "Hi\xC3\xA9");
    EXPECT_EQ(field->getCharCount(), 3);
    const std::vector<uint8_t> typed = frame;
    EXPECT_GT(countBright(typed), 20);

    // The same text in a plain label of the same font, colour and place draws the same frame.
    field->setVisible(false);
    Label* reference = Label::createWithSystemFont("Hi\xC3\xA9", "DejaVu Sans", 16);
    reference->setTextColor(ColorRGBA(255, 255, 255, 255));
    reference->setAnchorPoint(Vec2(0, 0));
    reference->setPositionXY(4, 40);
    scene->addChild(reference);
    director->mainLoop();
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        differing += frame[i] != typed[i];
    }
    EXPECT_EQ(differing, 0);
    scene->removeChild(reference);
    field->setVisible(true);

    // Return ends the input: the field lets the keyboard go and the window stops taking text.
    pushKeyDown(SDLK_RETURN);
    director->mainLoop();
    EXPECT_EQ(IMEDispatcher::getInstance()->getKeyboardOwner(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(field->getString(), "Hi\xC3\xA9");
    pushText("late");
    director->mainLoop();
    EXPECT_EQ(field->getString(), "Hi\xC3\xA9");

    director->getEventDispatcher()->removeEventListener(reader);
    director->end();
    director->mainLoop(); // the purge at the next loop ends the view and the director
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace tessel
