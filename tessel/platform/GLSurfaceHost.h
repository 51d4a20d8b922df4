// The host service behind the engine's GL view: a surface with an OpenGL ES 2.0 context and the
// platform's touches in pixels. Back ends live in platform/linux (an SDL window, an EGL pbuffer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessel {

class HostTextInputSink;

/// The back ends a build offers; `createGLSurfaceHost` looks them up by name.
enum class HostKind { SdlWindow, EglHeadless, Count };

/// What the surface is made with. Bit depths follow the engine's GL context attributes.
struct GLSurfaceConfig {
    std::string title = "tessel";
    int widthInPoints = 640;
    int heightInPoints = 960;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

enum class HostTouchPhase { Began, Moved, Ended, Cancelled };

/// One call per phase: `count` parallel entries of platform touch ids and positions in surface pixels,
/// y growing downwards, as the GL view's touch handlers take them.
using HostTouchHandler = std::function<void(HostTouchPhase phase, int count, const intptr_t* ids,
                                            const float* xs, const float* ys)>;

class GLSurfaceHost {
public:
    virtual ~GLSurfaceHost() = default;

    /// The name the host was registered under ("sdl-window", "egl-headless").
    virtual const char* getName() const = 0;

    /// Creates the surface and its context and makes them current on the calling thread. False, with one
    /// log line naming the cause, when the host cannot; the object then only cleans up.
    virtual bool create(const GLSurfaceConfig& config) = 0;

    /// Makes the context current on the calling thread (the display-link caller does so every frame).
    virtual bool makeCurrent() = 0;

    /// Presents the frame. False (logged) on failure.
    virtual bool swapBuffers() = 0;

    /// The drawable size in pixels.
    virtual int getWidthInPixels() const = 0;
    virtual int getHeightInPixels() const = 0;

    /// Pixels per point of the surface (2 on a high-density screen).
    virtual float getContentScaleFactor() const = 0;

    /// Handles the host's pending events: touches (mouse presses count as one finger) go to the handler.
    /// Returns false once the user asked to close the surface.
    virtual bool pollEvents(const HostTouchHandler& handler) = 0;

    /// True once after pollEvents saw the surface's pixel size change (a window resized by the user); the
    /// new size is what getWidthInPixels/getHeightInPixels answer by then.
    virtual bool takeResize() { return false; }

    /// True once after pollEvents saw the surface become hidden (minimised, hidden) or shown again
    /// (restored, shown); `outVisible` tells which. A host with no such notion never reports one.
    virtual bool takeVisibilityChange(bool* outVisible) {
        (void)outVisible;
        return false;
    }

    /// Where typed text and keyboard notices go (see HostTextInputSink); null detaches. Not owned.
    virtual void setTextInputSink(HostTextInputSink* sink) { (void)sink; }
    /// Starts the platform's text input: the keyboard's show notices go to the sink at once, typed text
    /// during pollEvents. False when the host takes no text; true (and nothing sent) when already on.
    virtual bool startTextInput() { return false; }
    /// Stops it; the hide notices go to the sink. Nothing when it is off.
    virtual void stopTextInput() {}
    virtual bool isTextInputActive() const { return false; }
};

/// A new host of the named back end, or null (logged) when the build has none of that name. The host is
/// not created yet: call `create`.
std::unique_ptr<GLSurfaceHost> createGLSurfaceHost(const std::string& name);

/// The registered name of a kind.
const char* getGLSurfaceHostName(HostKind kind);

} // namespace tessel
