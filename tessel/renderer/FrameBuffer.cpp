/*
 * Wraps GL frame buffer objects and the targets drawn into through them. Attaching a target only
 * retains it and marks the binding dirty; applyFBO binds the object and makes the GL attachments
 * when they have changed. Constructor and destructor keep a set of live objects, which the static
 * clears walk. clearFBO ends by binding the default frame buffer, so code that goes on drawing
 * offscreen must apply its own again.
 */
#include "renderer/FrameBuffer.h"

#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/RenderTargetBase.h"
#include "renderer/RenderTargetDepthStencil.h"
#include "renderer/Texture2D.h"

namespace tessel::experimental {

namespace {

// Holds no reference: the object is autoreleased, so someone else must retain it, and its
// destructor resets this pointer.
FrameBuffer* s_defaultFBO = nullptr;

std::set<FrameBuffer*>& liveFrameBuffers() {
    // Never destroyed: frame buffers freed during static destruction still leave it safely.
    static auto* s_frameBuffers = new std::set<FrameBuffer*>();
    return *s_frameBuffers;
}

} // namespace

FrameBuffer* FrameBuffer::create(int width, int height) {
    auto* frameBuffer = new (std::nothrow) FrameBuffer();
    if (frameBuffer != nullptr && frameBuffer->init(width, height)) {
        frameBuffer->autorelease();
        return frameBuffer;
    }
    // A failed init leaves the object with its first reference; releasing it also takes it out of
    // the live set.
    TS_SAFE_RELEASE(frameBuffer);
    return nullptr;
}

// The first call with a view captures whatever frame buffer is bound at that moment, so it must
// run while the platform's own is bound. Later calls return the same object and ignore `view`.
FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (s_defaultFBO == nullptr && view != nullptr) {
        auto* frameBuffer = new (std::nothrow) FrameBuffer();
        if (frameBuffer != nullptr && frameBuffer->initDefault()) {
            frameBuffer->autorelease();
            s_defaultFBO = frameBuffer;
        } else {
            TS_SAFE_RELEASE(frameBuffer);
        }
    }
    return s_defaultFBO;
}

void FrameBuffer::applyDefaultFBO() {
    if (s_defaultFBO != nullptr) {
        s_defaultFBO->applyFBO();
    }
}

void FrameBuffer::clearAllFBOs() {
    // Clearing neither creates nor frees frame buffers, so the set does not change under the loop.
    for (FrameBuffer* frameBuffer : liveFrameBuffers()) {
        frameBuffer->clearFBO();
    }
}

void FrameBuffer::clearOffscreenFBOs() {
    for (FrameBuffer* frameBuffer : liveFrameBuffers()) {
        if (!frameBuffer->_isDefault) {
            frameBuffer->clearFBO();
        }
    }
}

const std::set<FrameBuffer*>& FrameBuffer::getLiveFrameBuffers() {
    return liveFrameBuffers();
}

int FrameBuffer::getMaxRenderbufferSize() {
    // Stays 0 if the query yields nothing, which init takes as no known limit.
    GLint size = 0;
    TS_GL_CHECK(glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &size));
    return size;
}

FrameBuffer::FrameBuffer() {
    liveFrameBuffers().insert(this);
}

FrameBuffer::~FrameBuffer() {
    // The default one only borrowed its GL name from the platform, so that name is not deleted
    // here.
    if (!_isDefault) {
        TS_SAFE_RELEASE_NULL(_renderTarget);
        TS_SAFE_RELEASE_NULL(_depthStencilTarget);
        if (_fbo != 0) {
            TS_GL_CHECK(glDeleteFramebuffers(1, &_fbo));
            _fbo = 0;
        }
    }
    // The default one leaves too: a later director must not clear or bind a freed frame buffer.
    liveFrameBuffers().erase(this);
    if (s_defaultFBO == this) {
        s_defaultFBO = nullptr;
    }
}

bool FrameBuffer::init(int width, int height) {
    const int maxSize = getMaxRenderbufferSize();
    TS_FAIL_IF(width <= 0 || height <= 0, false, "framebuffer: size %d x %d refused", width, height);
    TS_FAIL_IF(maxSize > 0 && (width > maxSize || height > maxSize), false,
               "framebuffer: size %d x %d is above GL_MAX_RENDERBUFFER_SIZE %d", width, height, maxSize);
    _width = width;
    _height = height;
    // A repeated init keeps the GL name it already has instead of leaking it.
    if (_fbo == 0) {
        TS_GL_CHECK(glGenFramebuffers(1, &_fbo));
    }
    _bindingDirty = true;
    return true;
}

bool FrameBuffer::initDefault() {
    // The bound name need not be 0: some platforms draw to the screen through a frame buffer
    // object of their own.
    GLint binding = 0;
    TS_GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding));
    _fbo = GLuint(binding);
    _isDefault = true;
    return true;
}

bool FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
    TS_FAIL_IF(_isDefault, false, "framebuffer: the default frame buffer takes no render target");
    TS_FAIL_IF(renderTarget != nullptr &&
                   (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height),
               false, "framebuffer: render target of %d x %d for a frame buffer of %d x %d",
               renderTarget->getWidth(), renderTarget->getHeight(), _width, _height);
    // Retain comes before release: when the same target is attached again and this holds its last
    // reference, the other order would free it. Null detaches the current target.
    TS_SAFE_RETAIN(renderTarget);
    TS_SAFE_RELEASE(_renderTarget);
    _renderTarget = renderTarget;
    _bindingDirty = true;
    return true;
}

bool FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* depthStencilTarget) {
    TS_FAIL_IF(_isDefault, false, "framebuffer: the default frame buffer takes no depth-stencil target");
    TS_FAIL_IF(depthStencilTarget != nullptr &&
                   (depthStencilTarget->getWidth() != _width || depthStencilTarget->getHeight() != _height),
               false, "framebuffer: depth-stencil target of %d x %d for a frame buffer of %d x %d",
               depthStencilTarget->getWidth(), depthStencilTarget->getHeight(), _width, _height);
    // Retained first for the same reason as in attachRenderTarget.
    TS_SAFE_RETAIN(depthStencilTarget);
    TS_SAFE_RELEASE(_depthStencilTarget);
    _depthStencilTarget = depthStencilTarget;
    _bindingDirty = true;
    return true;
}

void FrameBuffer::applyFBO() {
    TS_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _fbo));
    if (!_isDefault) {
        // What is drawn next lands in a texture, which may be drawn from elsewhere.
        ::tessel::Texture2D::noteContentChanged();
    }
    // Attachments belong to the GL object and outlast a change of binding, so they are set once
    // per change. The bind above must come first, as these calls act on the bound frame buffer.
    if (!_isDefault && _bindingDirty) {
        if (_renderTarget != nullptr && _renderTarget->getType() == RenderTargetBase::Type::Texture2D) {
            const ::tessel::Texture2D* texture = _renderTarget->getTexture();
            TS_GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                               texture != nullptr ? texture->getName() : 0, 0));
        } else {
            TS_GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                                  _renderTarget != nullptr ? _renderTarget->getBuffer() : 0));
        }
        // One buffer serves both attachment points, because OpenGL ES 2.0 has no combined
        // depth-stencil point. A name of 0 detaches what was there.
        const GLuint depthStencil = _depthStencilTarget != nullptr ? _depthStencilTarget->getBuffer() : 0;
        TS_GL_CHECK(
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil));
        TS_GL_CHECK(
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil));
        _bindingDirty = false;
    }
    // An incomplete frame buffer draws nothing; there is no caller to tell.
    TS_GL_CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER));
}

void FrameBuffer::clearFBO() {
    applyFBO();
    TS_GL_CHECK(glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a));
    TS_GL_CHECK(glClearDepthf(_clearDepth));
    TS_GL_CHECK(glClearStencil(_clearStencil));
    // The renderer leaves depth writes off after its own clear, and glClear honours the mask: open it
    // for this clear only, so that the depth is cleared too.
    GLboolean depthWrites = GL_FALSE;
    TS_GL_CHECK(glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites));
    if (depthWrites != GL_TRUE) {
        TS_GL_CHECK(glDepthMask(GL_TRUE));
    }
    TS_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // Puts the mask back as it was found, so the clear leaves the renderer's depth state
    // unchanged.
    if (depthWrites != GL_TRUE) {
        TS_GL_CHECK(glDepthMask(GL_FALSE));
    }
    // Binds the default one, not the one bound before the call. If no default exists yet, this
    // frame buffer stays bound.
    applyDefaultFBO();
}

} // namespace tessel::experimental
