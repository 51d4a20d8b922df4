// The GL side of the screen's surface. On the device it owns the context and the frame and render
// buffers behind the screen; here the surface host owns the context and the drawable, so this keeps the
// surface's formats and backing size, and names the frame buffer the host draws into.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "math/Size.h"

namespace tessel {

class GLSurfaceHost;

class TSES2Renderer {
public:
    /// Makes the host's context current and takes the frame buffer bound there as the default one; null,
    /// with a log line, when the context cannot be made current. The hosts offer no multisampling: a
    /// request for it is logged and the renderer goes on without.
    static std::unique_ptr<TSES2Renderer> create(GLSurfaceHost* host, GLenum depthFormat, GLenum pixelFormat,
                                                 bool multiSampling, unsigned int requestedSamples);

    /// Takes the surface's pixel size as the backing size; true when GL_FRAMEBUFFER is complete. A GL error
    /// is printed and otherwise ignored. Main thread, with the context current.
    bool resizeFromLayer();

    /// The drawable's size in pixels.
    Size backingSize() const { return Size(float(_backingWidth), float(_backingHeight)); }

    GLuint defaultFramebuffer() const { return _defaultFramebuffer; }
    GLuint defaultFrameBuffer() const { return _defaultFramebuffer; }
    /// The host's drawable has no render buffer name of its own: 0.
    GLuint colorRenderbuffer() const { return _colorRenderbuffer; }
    GLuint colorRenderBuffer() const { return _colorRenderbuffer; }
    GLuint msaaFramebuffer() const { return _msaaFramebuffer; }
    GLuint msaaFrameBuffer() const { return _msaaFramebuffer; }
    GLuint msaaColorbuffer() const { return _msaaColorbuffer; }
    GLuint msaaColorBuffer() const { return _msaaColorbuffer; }
    GLenum getDepthFormat() const { return _depthFormat; }
    GLenum getPixelFormat() const { return _pixelFormat; }
    bool isMultiSampling() const { return _multiSampling; }
    unsigned int getSamplesToUse() const { return _samplesToUse; }

    /// "<TSES2Renderer = 0000ABCD | size = 640x960>": the object's address and the backing size.
    std::string description() const;

private:
    explicit TSES2Renderer(GLSurfaceHost* host) : _host(host) {}

    GLSurfaceHost* _host; // not owned: the view owns both
    int _backingWidth = 0;
    int _backingHeight = 0;
    unsigned int _samplesToUse = 0;
    bool _multiSampling = false;
    GLenum _depthFormat = 0;
    GLenum _pixelFormat = 0;
    GLuint _defaultFramebuffer = 0;
    GLuint _colorRenderbuffer = 0;
    GLuint _msaaFramebuffer = 0;
    GLuint _msaaColorbuffer = 0;
};

} // namespace tessel
