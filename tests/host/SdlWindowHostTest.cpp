// Runs on SDL's offscreen video driver (set by CTest): a real window object and GL context, no display.
#include "platform/linux/SdlWindowHost.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace tessel {
namespace {

// One touch out of a reported batch, kept flat so that a test can compare phase, id and place in
// the order of arrival.
struct Received {
    HostTouchPhase phase;
    intptr_t id;
    float x;
    float y;
};

// Each test gets a fresh host and an empty record. Events go into SDL's own queue, and
// pollEvents(recorder()) turns them into entries of `received`, which the test then checks.
class SdlWindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLSurfaceConfig config;
        config.widthInPoints = 64;
        config.heightInPoints = 32;
        ASSERT_TRUE(host.create(config));
    }
    // The handler holds `this`, so it must not outlive the fixture. Each recorder appends to the
    // same vector, so counts add up over several polls unless the test clears it.
    HostTouchHandler recorder() {
        return
            [this](HostTouchPhase phase, int count, const intptr_t* ids, const float* xs, const float* ys) {
                for (int i = 0; i < count; ++i) {
                    received.push_back({phase, ids[i], xs[i], ys[i]});
                }
            };
    }
    // SDL copies the event into its queue, so a caller may change its own and push it again. A
    // result of 0 means an event filter dropped it, which fails here as an error does.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    SDL_Event fingerEvent(uint32_t type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        // Finger places are fractions of the window, while the mouse events below carry window
        // coordinates.
        event.tfinger.x = x;
        event.tfinger.y = y;
        // The id comes from the window whose GL context is current, so this works only after SetUp
        // has created the host.
        event.tfinger.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        return event;
    }
    SDL_Event mouseEvent(uint32_t type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        uint32_t windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        // SDL_Event is a union whose motion and button members are laid out differently, so only
        // the member that matches the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = windowId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        return event;
    }

    SdlWindowHost host;
    std::vector<Received> received;
};

TEST_F(SdlWindowHostTest, OpensAnEs2ContextThatDrawsAndPresents) {
    EXPECT_EQ(host.getWidthInPixels(), 64);
    EXPECT_EQ(host.getHeightInPixels(), 32);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString returns null without a current context. Stopping here keeps the std::string
    // below from being built on null.
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES"), std::string::npos) << version;
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, since the back buffer's content is undefined afterwards.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_TRUE(host.swapBuffers());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SdlWindowHostTest, TurnsFingersIntoTouchesInPixels) {
    // In the 64x32 window, 0.5 of the width is 32 and 0.25 of the height is 8. The y axis is not
    // flipped.
    push(fingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    push(fingerEvent(SDL_FINGERMOTION, 7, 0.75f, 0.5f));
    push(fingerEvent(SDL_FINGERUP, 7, 1.0f, 1.0f));
    EXPECT_TRUE(host.pollEvents(recorder()));
    // An assertion rather than an expectation, because the loop below indexes three entries.
    ASSERT_EQ(received.size(), 3u);
    const Received expected[] = {{HostTouchPhase::Began, 7, 32.0f, 8.0f},
                                 {HostTouchPhase::Moved, 7, 48.0f, 16.0f},
                                 {HostTouchPhase::Ended, 7, 64.0f, 32.0f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].phase, expected[i].phase);
        EXPECT_EQ(received[i].id, expected[i].id);
        EXPECT_FLOAT_EQ(received[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(received[i].y, expected[i].y);
    }
}

TEST_F(SdlWindowHostTest, TheLeftMouseButtonIsOneFingerAndMotionCountsOnlyWhileHeld) {
    push(mouseEvent(SDL_MOUSEMOTION, 1, 1)); // not held: no touch
    push(mouseEvent(SDL_MOUSEBUTTONDOWN, 10, 20));
    push(mouseEvent(SDL_MOUSEMOTION, 12, 22));
    push(mouseEvent(SDL_MOUSEBUTTONUP, 14, 24));
    // After the release motion counts for nothing again, so five events leave three touches.
    push(mouseEvent(SDL_MOUSEMOTION, 30, 30));
    EXPECT_TRUE(host.pollEvents(recorder()));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].phase, HostTouchPhase::Began);
    EXPECT_EQ(received[1].phase, HostTouchPhase::Moved);
    EXPECT_EQ(received[2].phase, HostTouchPhase::Ended);
    for (const Received& touch : received) {
        EXPECT_EQ(touch.id, SdlWindowHost::kMouseTouchId);
    }
    EXPECT_FLOAT_EQ(received[0].x, 10.0f * host.getContentScaleFactor());
    EXPECT_FLOAT_EQ(received[2].y, 24.0f * host.getContentScaleFactor());
}

// Each wheel event must give six entries within a single poll: both fingers begin, both move, both
// end. No finger stays down between two events.
TEST_F(SdlWindowHostTest, AWheelNotchIsAShortPinchOfTwoFingersAboutThePointer) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.mouseX = 20;
    wheel.wheel.mouseY = 10;
    push(wheel);
    // The same struct is reused for a second event of two notches the other way, with the whole
    // and the precise amount kept in agreement.
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2.0f;
    push(wheel);
    EXPECT_TRUE(host.pollEvents(recorder()));
    const float scale = host.getContentScaleFactor();
    const float half = SdlWindowHost::kWheelPinchHalfSpanPixels;
    const float factor = SdlWindowHost::kWheelPinchFactorPerNotch;
    ASSERT_EQ(received.size(), 12u);
    for (int notch = 0; notch < 2; ++notch) {
        SCOPED_TRACE(notch);
        // `notch` counts events, not wheel steps. The first event, +1, widens the half span by the
        // factor once, and the second, -2, narrows it by the factor squared.
        const float spread = notch == 0 ? half * factor : half / (factor * factor);
        const Received expected[] = {
            {HostTouchPhase::Began, SdlWindowHost::kWheelTouchIds[0], 20 * scale - half, 10 * scale},
            {HostTouchPhase::Began, SdlWindowHost::kWheelTouchIds[1], 20 * scale + half, 10 * scale},
            {HostTouchPhase::Moved, SdlWindowHost::kWheelTouchIds[0], 20 * scale - spread, 10 * scale},
            {HostTouchPhase::Moved, SdlWindowHost::kWheelTouchIds[1], 20 * scale + spread, 10 * scale},
            {HostTouchPhase::Ended, SdlWindowHost::kWheelTouchIds[0], 20 * scale - spread, 10 * scale},
            {HostTouchPhase::Ended, SdlWindowHost::kWheelTouchIds[1], 20 * scale + spread, 10 * scale}};
        for (size_t i = 0; i < 6; ++i) {
            // Six entries an event: the second event's first touch is at index 6.
            const Received& got = received[size_t(notch) * 6 + i];
            EXPECT_EQ(got.phase, expected[i].phase);
            EXPECT_EQ(got.id, expected[i].id);
            // x passes through the pinch arithmetic, which may round differently in the host, so
            // it gets a tolerance. y is only scaled.
            EXPECT_NEAR(got.x, expected[i].x, 1e-3f);
            EXPECT_FLOAT_EQ(got.y, expected[i].y);
        }
    }
    // While the mouse's button is held the wheel pinches nothing.
    received.clear();
    push(mouseEvent(SDL_MOUSEBUTTONDOWN, 10, 20));
    // `wheel` still holds the two-notch event. The two entries expected below are the button's own
    // press and release.
    push(wheel);
    push(mouseEvent(SDL_MOUSEBUTTONUP, 10, 20));
    EXPECT_TRUE(host.pollEvents(recorder()));
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(SdlWindowHostTest, LosingFocusCancelsHeldFingersAndQuitEndsThePolling) {
    // No finger-up follows, so the finger is still held when the focus goes.
    push(fingerEvent(SDL_FINGERDOWN, 3, 0.1f, 0.1f));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    push(focus);
    EXPECT_TRUE(host.pollEvents(recorder()));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].phase, HostTouchPhase::Cancelled);
    EXPECT_EQ(received[1].id, 3);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Polled apart from the focus loss, which returned true, so that the false result can come
    // only from the quit event.
    EXPECT_FALSE(host.pollEvents(recorder()));
}

} // namespace
} // namespace tessel
