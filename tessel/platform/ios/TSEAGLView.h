// The GL surface of the screen over a host service (a window or an off-screen buffer): the context, the
// present call, and the host's touches forwarded to the director's GL view in pixels.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "math/Rect.h"

namespace tessel {

class GLSurfaceHost;

class TSEAGLView {
public:
    /// Colour formats of the surface: 8 bits per channel with alpha, or 5-6-5 without.
    static const char* const kEAGLColorFormatRGBA8;
    static const char* const kEAGLColorFormatRGB565;

    /// Most touches handed to the GL view in one call; more in one host event are handed on in chunks.
    static constexpr int kMaxTouchesPerCall = 10;

    /// A surface of `frameInPoints` made by `host` with the colour format and depth format (0, 16-bit
    /// depth GL_DEPTH_COMPONENT16 or 0x88F0 for depth 24 with stencil 8), current on return. Null when the
    /// host cannot make it (the host logs why).
    static std::unique_ptr<TSEAGLView> viewWithFrame(std::unique_ptr<GLSurfaceHost> host, const Rect& frameInPoints,
                                                     const std::string& pixelFormat, GLenum depthFormat);
    ~TSEAGLView();

    /// The GL enum of a colour format: GL_RGB565 for the 5-6-5 format, GL_RGBA8_OES for any other.
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    bool makeCurrent();
    /// Presents the frame.
    void swapBuffers();
    /// The surface size in pixels.
    int getWidth() const;
    int getHeight() const;
    float getContentScaleFactor() const;
    const std::string& getPixelFormat() const { return _pixelFormat; }
    GLenum getDepthFormat() const { return _depthFormat; }

    /// Hands the host's pending touches to the director's GL view; false once the user asked to close
    /// the surface (and from then on).
    bool pollEvents();
    bool isCloseRequested() const { return _closeRequested; }

    GLSurfaceHost* getHost() const { return _host.get(); }

private:
    TSEAGLView(std::unique_ptr<GLSurfaceHost> host, const std::string& pixelFormat, GLenum depthFormat);

    std::unique_ptr<GLSurfaceHost> _host;
    std::string _pixelFormat;
    GLenum _depthFormat;
    bool _closeRequested = false;
};

} // namespace tessel
