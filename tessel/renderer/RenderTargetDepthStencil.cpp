/*
 * Allocates one GL render buffer holding depth and stencil together. The extension and size checks
 * in init come before any GL object is made, so a refused target has nothing to delete. The buffer
 * name belongs to this object, and the destructor deletes it, which needs the GL context to be
 * current.
 */
#include "renderer/RenderTargetDepthStencil.h"

#include <GLES2/gl2ext.h>

#include <new>

#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/FrameBuffer.h"

namespace tessel::experimental {

RenderTargetDepthStencil* RenderTargetDepthStencil::create(int width, int height) {
    auto* target = new (std::nothrow) RenderTargetDepthStencil();
    if (target != nullptr && target->init(width, height)) {
        target->autorelease();
        return target;
    }
    delete target;
    return nullptr;
}

RenderTargetDepthStencil::RenderTargetDepthStencil() : RenderTargetBase(Type::RenderBuffer) {}

RenderTargetDepthStencil::~RenderTargetDepthStencil() {
    // Still 0 when init failed before generating a name.
    if (_depthStencilBuffer != 0) {
        TS_GL_CHECK(glDeleteRenderbuffers(1, &_depthStencilBuffer));
        _depthStencilBuffer = 0;
    }
}

bool RenderTargetDepthStencil::init(int width, int height) {
    // One buffer serves both attachments only in the packed format; ES 2.0 has no other way to it.
    TS_FAIL_IF(!Configuration::getInstance()->hasGLExtension("GL_OES_packed_depth_stencil"), false,
               "framebuffer: depth-stencil target needs GL_OES_packed_depth_stencil, which this GPU lacks");
    if (!initSize(width, height, FrameBuffer::getMaxRenderbufferSize(), "depth-stencil render buffer")) {
        return false;
    }
    // A repeated init keeps the same name, and glRenderbufferStorage below replaces its storage
    // with the new size.
    if (_depthStencilBuffer == 0) {
        TS_GL_CHECK(glGenRenderbuffers(1, &_depthStencilBuffer));
    }
    // The render buffer binding is global GL state, so it is saved here and put back after the
    // storage is set; otherwise the caller's later render buffer calls would act on this one.
    GLint previous = 0;
    TS_GL_CHECK(glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous));
    TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer));
    TS_GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height));
    TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous)));
    return true;
}

} // namespace tessel::experimental
