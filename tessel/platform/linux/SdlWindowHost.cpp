#include "platform/linux/SdlWindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "platform/HostTextInputSink.h"

namespace tessel {

namespace {

void touchOne(const HostTouchHandler& handler, HostTouchPhase phase, intptr_t id, float x, float y) {
    if (handler) {
        handler(phase, 1, &id, &x, &y);
    }
}

// A pinch about (x, y): two fingers kWheelPinchHalfSpanPixels left and right of it come down, spread by
// the notches' factor and lift, all within one poll. Sent only while no finger of the mouse is down, so
// the pinch's fingers are the view's first two.
void wheelPinch(const HostTouchHandler& handler, float x, float y, float notches) {
    if (!handler || notches == 0.0f) {
        return;
    }
    const float span = SdlWindowHost::kWheelPinchHalfSpanPixels;
    const float spread = span * std::pow(SdlWindowHost::kWheelPinchFactorPerNotch, notches);
    const intptr_t* ids = SdlWindowHost::kWheelTouchIds;
    const float ys[2] = {y, y};
    const float start[2] = {x - span, x + span};
    const float end[2] = {x - spread, x + spread};
    handler(HostTouchPhase::Began, 2, ids, start, ys);
    handler(HostTouchPhase::Moved, 2, ids, end, ys);
    handler(HostTouchPhase::Ended, 2, ids, end, ys);
}

// The keyboard appears at once: there is no animation to wait for.
constexpr float kKeyboardAnimationSeconds = 0.0f;

// SDL's video and its GL library stay up from the first window to the end of the process, as the EGL
// display of the headless host does: unloading the library terminates the driver's display, and Mesa
// leaks the state of every shader compiled on it. Main thread.
bool startVideoOnce() {
    static bool s_started = false;
    if (s_started) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("host: SDL video could not start: %s", SDL_GetError());
        return false;
    }
    // With no display SDL falls back to a driver that shows nothing; a window nobody sees is an error
    // unless that driver was asked for by name (SDL_VIDEODRIVER), as the tests do.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool showsNothing =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0);
    if (showsNothing && !(asked && std::strstr(asked, driver) != nullptr)) {
        log("host: no video driver opens a display (SDL fell back to '%s'); is DISPLAY or WAYLAND_DISPLAY "
            "set?",
            driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // A reference of our own, so destroying the last window never unloads the library.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        log("host: SDL could not load the GL library: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    s_started = true;
    return true;
}

} // namespace

SdlWindowHost::~SdlWindowHost() {
    if (_textInputActive) {
        SDL_StopTextInput();
    }
    if (_glContext) {
        SDL_GL_DeleteContext(_glContext);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
}

bool SdlWindowHost::create(const GLSurfaceConfig& config) {
    // Mouse and fingers are handled apart: no synthesized events in either direction, no doubles.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!startVideoOnce()) {
        return false;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.widthInPoints, config.heightInPoints,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                                   SDL_WINDOW_RESIZABLE);
    if (!_window) {
        log("host: SDL window of %dx%d could not open: %s", config.widthInPoints, config.heightInPoints,
            SDL_GetError());
        return false;
    }
    _windowId = SDL_GetWindowID(_window);
    _glContext = SDL_GL_CreateContext(_window);
    if (!_glContext) {
        log("host: no OpenGL ES 2.0 context for the window: %s", SDL_GetError());
        return false;
    }
    if (!makeCurrent()) {
        return false;
    }
    // Vsync does not throttle everywhere (not under Xvfb): the frame timer paces frames itself, so a
    // refusal here is no error.
    SDL_GL_SetSwapInterval(1);

    SDL_GL_GetDrawableSize(_window, &_widthInPixels, &_heightInPixels);
    int widthInPoints = 0;
    int heightInPoints = 0;
    SDL_GetWindowSize(_window, &widthInPoints, &heightInPoints);
    _contentScaleFactor = widthInPoints > 0 ? float(_widthInPixels) / float(widthInPoints) : 1.0f;
    _widthInPoints = widthInPoints;
    _heightInPoints = heightInPoints;

    // SDL turns text input on with the video subsystem; it stays off until the engine opens a keyboard.
    SDL_StopTextInput();
    if (const char* height = std::getenv(kKeyboardHeightEnv); height && height[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(height, &end);
        if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0.0f) {
            log("host: %s='%s' is not a height in points; the virtual keyboard has height 0",
                kKeyboardHeightEnv, height);
        } else {
            setVirtualKeyboardHeight(value);
        }
    }
    return true;
}

void SdlWindowHost::setVirtualKeyboardHeight(float heightInPoints) {
    _keyboardHeightInPoints = heightInPoints > 0.0f ? heightInPoints : 0.0f;
}

bool SdlWindowHost::startTextInput() {
    if (!_window) {
        return false;
    }
    if (_textInputActive) {
        return true;
    }
    SDL_StartTextInput();
    _textInputActive = true;
    _composing = false;
    sendKeyboardNotices(true);
    return true;
}

void SdlWindowHost::stopTextInput() {
    if (!_textInputActive) {
        return;
    }
    SDL_StopTextInput();
    _textInputActive = false;
    _composing = false;
    sendKeyboardNotices(false);
}

void SdlWindowHost::sendKeyboardNotices(bool showing) {
    if (!_textInputSink) {
        return;
    }
    // The virtual keyboard slides in from below the window's bottom edge to lie along it.
    const float width = float(_widthInPoints);
    const float height = _keyboardHeightInPoints;
    const Rect hidden(0.0f, float(_heightInPoints), width, height);
    const Rect shown(0.0f, float(_heightInPoints) - height, width, height);
    const float seconds = kKeyboardAnimationSeconds;
    if (showing) {
        _textInputSink->hostKeyboardNotice(HostKeyboardNotice::WillShow, hidden, shown, seconds);
        _textInputSink->hostKeyboardNotice(HostKeyboardNotice::DidShow, hidden, shown, seconds);
    } else {
        _textInputSink->hostKeyboardNotice(HostKeyboardNotice::WillHide, shown, hidden, seconds);
        _textInputSink->hostKeyboardNotice(HostKeyboardNotice::DidHide, shown, hidden, seconds);
    }
}

void SdlWindowHost::handleTextEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (!_textInputActive || !_textInputSink) {
        return;
    }
    switch (event.type) {
    case SDL_TEXTINPUT:
        if (event.text.windowID == 0 || event.text.windowID == _windowId) {
            _composing = false;
            _textInputSink->hostInsertText(event.text.text, std::strlen(event.text.text));
        }
        break;
    case SDL_TEXTEDITING:
        if (event.edit.windowID == 0 || event.edit.windowID == _windowId) {
            const size_t length = std::strlen(event.edit.text);
            _composing = length > 0;
            _textInputSink->hostSetMarkedText(event.edit.text, length);
        }
        break;
    case SDL_KEYDOWN:
        if ((event.key.windowID != 0 && event.key.windowID != _windowId) || _composing) {
            break;
        }
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
            _textInputSink->hostDeleteBackward();
        } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            // Return types no text in SDL; the engine's text fields take "\n" as the end of the input.
            _textInputSink->hostInsertText("\n", 1);
        }
        break;
    default:
        break;
    }
}

bool SdlWindowHost::makeCurrent() {
    if (SDL_GL_MakeCurrent(_window, _glContext) != 0) {
        log("host: SDL_GL_MakeCurrent failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlWindowHost::swapBuffers() {
    if (!_window) {
        return false;
    }
    SDL_GL_SwapWindow(_window);
    return true;
}

void SdlWindowHost::cancelLiveTouches(const HostTouchHandler& handler) {
    if (_mouseDown) {
        _mouseDown = false;
        touchOne(handler, HostTouchPhase::Cancelled, kMouseTouchId, 0.0f, 0.0f);
    }
    for (intptr_t id : _liveFingers) {
        touchOne(handler, HostTouchPhase::Cancelled, id, 0.0f, 0.0f);
    }
    _liveFingers.clear();
}

bool SdlWindowHost::takeResize() {
    const bool resized = _resized;
    _resized = false;
    return resized;
}

bool SdlWindowHost::takeVisibilityChange(bool* outVisible) {
    const bool changed = _visibilityChanged;
    _visibilityChanged = false;
    if (changed && outVisible) {
        *outVisible = _visible;
    }
    return changed;
}

bool SdlWindowHost::pollEvents(const HostTouchHandler& handler) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            _closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != _windowId) {
                break;
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                _closeRequested = true;
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int width = 0;
                int height = 0;
                SDL_GL_GetDrawableSize(_window, &width, &height);
                if (width > 0 && height > 0 && (width != _widthInPixels || height != _heightInPixels)) {
                    _widthInPixels = width;
                    _heightInPixels = height;
                    _widthInPoints = event.window.data1;
                    _heightInPoints = event.window.data2;
                    _resized = true;
                }
            } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                       event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED ||
                       event.window.event == SDL_WINDOWEVENT_SHOWN) {
                // Minimised and hidden both mean out of sight: a change is reported once, not per event.
                const bool visible = event.window.event == SDL_WINDOWEVENT_RESTORED ||
                                     event.window.event == SDL_WINDOWEVENT_SHOWN;
                if (visible != _visible) {
                    _visible = visible;
                    _visibilityChanged = !_visibilityChanged;
                }
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A finger held while the window loses focus will never report its end here.
                cancelLiveTouches(handler);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == _windowId && event.button.which != SDL_TOUCH_MOUSEID &&
                event.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                _mouseDown = true;
                touchOne(handler, HostTouchPhase::Began, kMouseTouchId,
                         float(event.button.x) * _contentScaleFactor,
                         float(event.button.y) * _contentScaleFactor);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == _windowId && event.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
                touchOne(handler, HostTouchPhase::Moved, kMouseTouchId,
                         float(event.motion.x) * _contentScaleFactor,
                         float(event.motion.y) * _contentScaleFactor);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == _windowId && event.button.which != SDL_TOUCH_MOUSEID &&
                event.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                touchOne(handler, HostTouchPhase::Ended, kMouseTouchId,
                         float(event.button.x) * _contentScaleFactor,
                         float(event.button.y) * _contentScaleFactor);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.windowID == _windowId && event.wheel.which != SDL_TOUCH_MOUSEID && !_mouseDown &&
                _liveFingers.empty()) {
                const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY
                                                                                      : event.wheel.preciseY;
                wheelPinch(handler, float(event.wheel.mouseX) * _contentScaleFactor,
                           float(event.wheel.mouseY) * _contentScaleFactor, notches);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.windowID != 0 && event.tfinger.windowID != _windowId) {
                break;
            }
            const intptr_t id = static_cast<intptr_t>(event.tfinger.fingerId);
            if (id == kMouseTouchId) {
                break;
            }
            // Finger positions arrive normalised to the window.
            const float x = event.tfinger.x * float(_widthInPixels);
            const float y = event.tfinger.y * float(_heightInPixels);
            auto live = std::find(_liveFingers.begin(), _liveFingers.end(), id);
            if (event.type == SDL_FINGERDOWN) {
                if (live == _liveFingers.end()) {
                    _liveFingers.push_back(id);
                }
                touchOne(handler, HostTouchPhase::Began, id, x, y);
            } else if (event.type == SDL_FINGERMOTION) {
                touchOne(handler, HostTouchPhase::Moved, id, x, y);
            } else {
                if (live != _liveFingers.end()) {
                    _liveFingers.erase(live);
                }
                touchOne(handler, HostTouchPhase::Ended, id, x, y);
            }
            break;
        }
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYDOWN:
            handleTextEvent(&event);
            break;
        default:
            break;
        }
    }
    return !_closeRequested;
}

} // namespace tessel
