/*
 * Allocates a GL render buffer for colour, in the best format the GPU offers. The size is checked
 * first, then the format is chosen, and the storage is made with both. The object owns the buffer
 * name from glGenRenderbuffers until its destructor.
 */
#include "renderer/RenderTargetRenderBuffer.h"

#include <GLES2/gl2ext.h>

#include <new>

#include "base/Configuration.h"
#include "platform/GLCheck.h"
#include "renderer/FrameBuffer.h"

namespace tessel::experimental {

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(int width, int height) {
    auto* target = new (std::nothrow) RenderTargetRenderBuffer();
    if (target != nullptr && target->init(width, height)) {
        target->autorelease();
        return target;
    }
    delete target;
    return nullptr;
}

RenderTargetRenderBuffer::RenderTargetRenderBuffer() : RenderTargetBase(Type::RenderBuffer) {}

RenderTargetRenderBuffer::~RenderTargetRenderBuffer() {
    if (_colorBuffer != 0) {
        TS_GL_CHECK(glDeleteRenderbuffers(1, &_colorBuffer));
        _colorBuffer = 0;
    }
}

bool RenderTargetRenderBuffer::init(int width, int height) {
    if (!initSize(width, height, FrameBuffer::getMaxRenderbufferSize(), "colour render buffer")) {
        return false;
    }
    // Core ES 2.0 has no 8-bit-per-channel render buffer format, so without the extension each
    // channel drops to 4 bits.
    _format = Configuration::getInstance()->hasGLExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4;
    // Generated once; a second init resizes the same buffer.
    if (_colorBuffer == 0) {
        TS_GL_CHECK(glGenRenderbuffers(1, &_colorBuffer));
    }
    GLint previous = 0;
    TS_GL_CHECK(glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous));
    TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer));
    TS_GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, _format, width, height));
    // Puts back the binding found on entry, so making a target leaves the caller's render buffer
    // bound.
    TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous)));
    return true;
}

} // namespace tessel::experimental
