// Implements: a desktop window with an OpenGL ES 2.0 context (SDL2), presenting, vsync when the driver
// honours it, the mouse's left button as one finger, a mouse-wheel notch as a short two-finger pinch about
// the pointer, touch-screen fingers, closing the window, text input (typed text, input-method
// compositions, Backspace and Return) with the notices of a virtual keyboard.
// Not: resizing, a second window, key events other than text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GLSurfaceHost.h"

struct SDL_Window;

namespace tessel {

class SdlWindowHost : public GLSurfaceHost {
public:
    /// The touch id that stands for the mouse: no SDL finger id takes it.
    static constexpr intptr_t kMouseTouchId = INTPTR_MIN;
    /// The two fingers of a wheel pinch; no SDL finger id takes them either.
    static constexpr intptr_t kWheelTouchIds[2] = {INTPTR_MIN + 1, INTPTR_MIN + 2};
    /// Half the distance between the wheel pinch's fingers at its start, in pixels, and the factor by
    /// which one notch away from the user spreads them (a notch towards the user brings them closer).
    static constexpr float kWheelPinchHalfSpanPixels = 100.0f;
    static constexpr float kWheelPinchFactorPerNotch = 1.1f;
    /// The height in points of the virtual keyboard whose notices text input sends (a desktop has no
    /// on-screen keyboard, so 0 unless set); read at create.
    static constexpr const char* kKeyboardHeightEnv = "TESSEL_VIRTUAL_KEYBOARD_HEIGHT";

    SdlWindowHost() = default;
    ~SdlWindowHost() override;

    SdlWindowHost(const SdlWindowHost&) = delete;
    SdlWindowHost& operator=(const SdlWindowHost&) = delete;

    const char* getName() const override { return "sdl-window"; }
    bool create(const GLSurfaceConfig& config) override;
    bool makeCurrent() override;
    bool swapBuffers() override;
    int getWidthInPixels() const override { return _widthInPixels; }
    int getHeightInPixels() const override { return _heightInPixels; }
    float getContentScaleFactor() const override { return _contentScaleFactor; }
    bool pollEvents(const HostTouchHandler& handler) override;
    bool takeResize() override;
    bool takeVisibilityChange(bool* outVisible) override;

    void setTextInputSink(HostTextInputSink* sink) override { _textInputSink = sink; }
    bool startTextInput() override;
    void stopTextInput() override;
    bool isTextInputActive() const override { return _textInputActive; }

    /// The virtual keyboard's height in points, along the bottom edge over the window's width; negative
    /// values count as 0.
    void setVirtualKeyboardHeight(float heightInPoints);
    float getVirtualKeyboardHeight() const { return _keyboardHeightInPoints; }

private:
    void cancelLiveTouches(const HostTouchHandler& handler);
    void handleTextEvent(const void* sdlEvent);
    void sendKeyboardNotices(bool showing);

    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    uint32_t _windowId = 0;
    int _widthInPixels = 0;
    int _heightInPixels = 0;
    float _contentScaleFactor = 1.0f;
    bool _mouseDown = false;
    bool _closeRequested = false;
    bool _resized = false;
    bool _visible = true;
    bool _visibilityChanged = false;
    std::vector<intptr_t> _liveFingers;
    int _widthInPoints = 0;
    int _heightInPoints = 0;
    HostTextInputSink* _textInputSink = nullptr;
    bool _textInputActive = false;
    // An input method is composing: Backspace edits the composition, not the engine's text.
    bool _composing = false;
    float _keyboardHeightInPoints = 0.0f;
};

} // namespace tessel
