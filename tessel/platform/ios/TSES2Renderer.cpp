/*
 * Records what the host's GL context and drawable look like, without creating GL objects of its
 * own. create makes the context current and reads the bound frame buffer; resizeFromLayer then has
 * to run once before the backing size is other than 0 x 0, and again after each change of surface
 * size.
 */
#include "platform/ios/TSES2Renderer.h"

#include <cinttypes>
#include <cstdio>

#include "base/Log.h"
#include "platform/GLSurfaceHost.h"

namespace tessel {

namespace {

// glGetError clears the flag it returns, and the error may stem from any earlier GL call, not just
// the one before.
void printGLError(const char* where, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
    }
}

} // namespace

std::unique_ptr<TSES2Renderer> TSES2Renderer::create(GLSurfaceHost* host, GLenum depthFormat,
                                                     GLenum pixelFormat, bool multiSampling,
                                                     unsigned int requestedSamples) {
    if (host == nullptr || !host->makeCurrent()) {
        log("eaglview: the surface's GL context cannot be made current");
        return nullptr;
    }
    std::unique_ptr<TSES2Renderer> renderer(new TSES2Renderer(host));
    renderer->_depthFormat = depthFormat;
    renderer->_pixelFormat = pixelFormat;
    if (multiSampling) {
        log("eaglview: %u samples asked for, but this host's surfaces are not multisampled",
            requestedSamples);
    }
    // Asked of GL rather than taken as 0, since a host may draw into a frame buffer object.
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    renderer->_defaultFramebuffer = static_cast<GLuint>(binding);
    printGLError("-[TSES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:"
                 "withNumberOfSamples:]",
                 96);
    return renderer;
}

bool TSES2Renderer::resizeFromLayer() {
    // The host sizes its drawable with the surface; the backing size follows it.
    _backingWidth = _host->getWidthInPixels();
    _backingHeight = _host->getHeightInPixels();
    // The binding is left in place for whatever draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    printGLError("-[TSES2Renderer resizeFromLayer:]", 146);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::string TSES2Renderer::description() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<TSES2Renderer = %08" PRIXPTR " | size = %ix%i>",
                  reinterpret_cast<uintptr_t>(this), _backingWidth, _backingHeight);
    return text;
}

} // namespace tessel
