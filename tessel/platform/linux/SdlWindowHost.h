// Implements: a desktop window with an OpenGL ES 2.0 context (SDL2), presenting, vsync when the driver
// honours it, the mouse's left button as one finger, touch-screen fingers, closing the window.
// Not: resizing, a second window, keyboard and text input.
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

private:
    void cancelLiveTouches(const HostTouchHandler& handler);

    bool _videoInitialised = false;
    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    uint32_t _windowId = 0;
    int _widthInPixels = 0;
    int _heightInPixels = 0;
    float _contentScaleFactor = 1.0f;
    bool _mouseDown = false;
    bool _closeRequested = false;
    std::vector<intptr_t> _liveFingers;
};

} // namespace tessel
