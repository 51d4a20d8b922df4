// Text input on the SDL window (offscreen driver): SDL's text events become calls on the surface's sink,
// and through the GL view's surface reach the keyboard-input dispatcher's owner with the keyboard notices
// of the virtual keyboard in design points.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "platform/GLSurfaceHost.h"
#include "platform/HostTextInputSink.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/SdlWindowHost.h"

namespace tessel {
namespace {

// %g prints whole floats without decimals, so a rectangle reads "(0,96,64,24)" and can be compared
// as text. Four numbers of at most a dozen characters each fit easily in the 96 bytes.
std::string describe(const Rect& rect) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%g,%g,%g,%g)", rect.origin.x, rect.origin.y, rect.size.width,
                  rect.size.height);
    return text;
}

const char* noticeName(HostKeyboardNotice notice) {
    switch (notice) {
    case HostKeyboardNotice::WillShow:
        return "willShow";
    case HostKeyboardNotice::DidShow:
        return "didShow";
    case HostKeyboardNotice::WillHide:
        return "willHide";
    case HostKeyboardNotice::DidHide:
        return "didHide";
    }
    // Reached only by a value outside the four cases; with no default label, a compiler that
    // checks enum switches can point out a newly added notice.
    return "?";
}

// Writes every call from the host as one line into a single list, so one comparison checks the
// text, the rectangles and the order between different kinds of call.
class RecordingSink : public HostTextInputSink {
public:
    void hostInsertText(const char* utf8, size_t byteLength) override {
        // The string is built from pointer and length, so the bytes need no terminator.
        calls.push_back(tessel::joinText("insert ", std::string(utf8, byteLength)));
    }
    void hostSetMarkedText(const char* utf8, size_t byteLength) override {
        calls.push_back(tessel::joinText("marked ", std::string(utf8, byteLength)));
    }
    void hostDeleteBackward() override { calls.push_back("delete"); }
    void hostKeyboardNotice(HostKeyboardNotice notice, const Rect& begin, const Rect& end, float) override {
        calls.push_back(std::string(noticeName(notice)) + " " + describe(begin) + " " + describe(end));
    }
    std::vector<std::string> calls;
};

// Takes the window from the current GL context, so a host must have created its window before
// events are pushed for it.
uint32_t currentWindowId() {
    return SDL_GetWindowID(SDL_GL_GetCurrentWindow());
}

void pushText(uint32_t type, const char* text) {
    SDL_Event event{};
    event.type = type;
    // Typed text and compositions use different members of the SDL event union, so the type
    // decides which one is filled. Any type other than SDL_TEXTINPUT is written as an editing
    // event.
    if (type == SDL_TEXTINPUT) {
        event.text.windowID = currentWindowId();
        // The event starts zeroed and the copy stops one byte short of the array, so the text
        // stays terminated even when it is cut.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    } else {
        event.edit.windowID = currentWindowId();
        std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
    }
    // SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it,
    // and a negative value is an error.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = currentWindowId();
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(SdlTextInput, TypedTextCompositionAndKeysReachTheSinkInOrderOnlyWhileOn) {
    SdlWindowHost host;
    GLSurfaceConfig config;
    config.widthInPoints = 64;
    config.heightInPoints = 96;
    ASSERT_TRUE(host.create(config));
    RecordingSink sink;
    host.setTextInputSink(&sink);
    EXPECT_FALSE(SDL_IsTextInputActive()); // off until the engine opens a keyboard

    // Polled while text input is still off, so this text must not show up in the expected calls.
    // Without the poll it would still be queued when input starts.
    pushText(SDL_TEXTINPUT, "early");
    host.pollEvents(nullptr);
    // The window is 96 points high, so a 24-point keyboard slides from y = 96, just below the
    // window, up to y = 72.
    host.setVirtualKeyboardHeight(24);
    ASSERT_TRUE(host.startTextInput());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(host.startTextInput()); // already on: no second pair of notices

    pushText(SDL_TEXTINPUT, "a");
    pushText(SDL_TEXTEDITING, "ni");
    pushKey(SDLK_BACKSPACE); // edits the composition, not the engine's text
    pushText(SDL_TEXTINPUT, "\xE4\xBD\xA0");
    // The commit above has ended the composition, so this second backspace is the one that gives
    // "delete".
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_RETURN);
    // An arrow key has no counterpart in the sink; the expected list holds nothing for it.
    pushKey(SDLK_LEFT);
    host.pollEvents(nullptr);

    host.stopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
    pushText(SDL_TEXTINPUT, "late");
    host.pollEvents(nullptr);

    // Of the two backspaces only one appears, Return arrives as a newline, and neither "early" nor
    // "late" is there. Hiding repeats the showing rectangles with begin and end swapped.
    const std::vector<std::string> expected = {
        "willShow (0,96,64,24) (0,72,64,24)",
        "didShow (0,96,64,24) (0,72,64,24)",
        "insert a",
        "marked ni",
        "insert \xE4\xBD\xA0",
        "delete",
        "insert \n",
        "willHide (0,72,64,24) (0,96,64,24)",
        "didHide (0,72,64,24) (0,96,64,24)",
    };
    EXPECT_EQ(sink.calls, expected);
}

// Stands in for a text field at the far end of the chain: it agrees to every attach and detach,
// and records what the dispatcher hands on as text in one ordered list.
class KeyboardOwner : public IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t byteLength) override {
        // The length is recorded as well, to show that it counts UTF-8 bytes: the single character
        // typed below arrives as 3.
        calls.push_back(tessel::joinText("insert ", std::string(text, byteLength), " (", byteLength, ")"));
    }
    void deleteBackward() override { calls.push_back("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { note("willShow", info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { note("didShow", info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { note("willHide", info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { note("didHide", info); }
    std::vector<std::string> calls;

private:
    void note(const char* what, const IMEKeyboardNotificationInfo& info) {
        calls.push_back(std::string(what) + " " + describe(info.begin) + " " + describe(info.end));
    }
};

TEST(SdlTextInput, TheGLViewsKeyboardDeliversTextAndNoticesInDesignPointsToTheOwner) {
    // A 24-point virtual keyboard, from the host's setting.
    ASSERT_EQ(setenv(SdlWindowHost::kKeyboardHeightEnv, "24", 1), 0);
    std::unique_ptr<TSEAGLView> surface = TSEAGLView::viewWithFrame(
        createGLSurfaceHost("sdl-window"), Rect(0, 0, 64, 96), TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
    // The host has been created by now, so the variable can go. It is removed before the
    // assertions, so that a failure does not leave it set for later tests in the process.
    unsetenv(SdlWindowHost::kKeyboardHeightEnv);
    ASSERT_NE(surface, nullptr);
    // The numbers below rely on one point being one pixel.
    ASSERT_EQ(surface->getContentScaleFactor(), 1.0f);
    Director* director = Director::getInstance();
    // The view takes the surface over, leaving the local pointer empty; from here on it is reached
    // through getEAGLView().
    GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
    ASSERT_NE(view, nullptr);
    director->setOpenGLView(view);
    // One design point is two pixels.
    view->setDesignResolutionSize(32, 48, ResolutionPolicy::CONTAIN);
    TSEAGLView* eaglView = view->getEAGLView();
    // Nothing has attached to the dispatcher yet, so there is no one to take the keyboard's text.
    EXPECT_FALSE(eaglView->canBecomeFirstResponder());

    {
        KeyboardOwner owner;
        ASSERT_TRUE(owner.attachWithIME());
        view->setIMEKeyboardState(true);
        EXPECT_TRUE(eaglView->isFirstResponder());
        EXPECT_TRUE(eaglView->isKeyboardShown());
        // The keyboard's top edge is 24 points up: 12 design points, and the caret 12 points above it.
        EXPECT_EQ(describe(eaglView->getKeyboardShowNotification().end), "(0,0,32,12)");
        EXPECT_EQ(describe(eaglView->caretRectForPosition()), "(0,72,32,0)");

        pushText(SDL_TEXTINPUT, "a");
        pushText(SDL_TEXTEDITING, "ni");
        view->pollEvents();
        // The composition is held by the surface view and not passed to the owner, which is why
        // "ni" is missing from the owner's calls.
        ASSERT_TRUE(eaglView->getMarkedText().has_value());
        EXPECT_EQ(*eaglView->getMarkedText(), "ni");
        pushText(SDL_TEXTINPUT, "\xE4\xBD\xA0"); // the committed composition replaces the marked text
        pushKey(SDLK_BACKSPACE);
        view->pollEvents();
        EXPECT_FALSE(eaglView->getMarkedText().has_value());

        view->setIMEKeyboardState(false);
        EXPECT_FALSE(eaglView->isKeyboardShown());
        EXPECT_EQ(describe(eaglView->caretRectForPosition()), "(0,0,0,0)");
        // The owner still exists, but the keyboard is closed, so this text must not reach it.
        pushText(SDL_TEXTINPUT, "late");
        view->pollEvents();

        // Rectangles are now in design points with y measured from the bottom. The host's
        // (0,72,64,24) ends at the window's lower edge, 96, so it becomes y = 0 and, halved, 32 x
        // 12; the hidden keyboard lies one height lower, at y = -12.
        const std::vector<std::string> expected = {
            "willShow (0,-12,32,12) (0,0,32,12)",
            "didShow (0,-12,32,12) (0,0,32,12)",
            "insert a (1)",
            "insert \xE4\xBD\xA0 (3)",
            "delete",
            "willHide (0,0,32,12) (0,-12,32,12)",
            "didHide (0,0,32,12) (0,-12,32,12)",
        };
        EXPECT_EQ(owner.calls, expected);
    }

    // Ending a composition without typing commits what it held.
    {
        // A fresh owner starts with an empty list, so only the calls made in this block are
        // compared.
        KeyboardOwner owner;
        ASSERT_TRUE(owner.attachWithIME());
        const std::string marked = "ka";
        eaglView->setMarkedText(&marked);
        eaglView->unmarkText();
        // The first call has already committed and cleared the marked text; the second finds none
        // and must not insert "ka" again.
        eaglView->unmarkText();
        EXPECT_EQ(owner.calls, (std::vector<std::string>{"insert ka (2)"}));
    }

    // end() only asks for the shutdown; the director is gone after the following mainLoop().
    director->end();
    director->mainLoop(); // the purge ends the view and the director
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    // Lets go of autoreleased objects still in the pool, so that they do not live on into the next
    // test.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace tessel
