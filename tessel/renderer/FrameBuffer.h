// A GL framebuffer object with the values it is cleared with. The default one wraps the framebuffer the
// GL view had bound when the director installed it; off-screen ones own their GL framebuffer and draw
// into the render targets attached to them. The director clears every live frame buffer once a frame:
// the default one through the renderer's clear, the others here.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <set>

#include "base/Ref.h"
#include "base/Types.h"

namespace tessel {
class GLView;
} // namespace tessel

namespace tessel::experimental {

class RenderTargetBase;
class RenderTargetDepthStencil;

class FrameBuffer : public Ref {
public:
    /// A new autoreleased off-screen frame buffer of width x height pixels with its own GL framebuffer
    /// and no attachments yet; null (logged) for a size that is not positive or above
    /// GL_MAX_RENDERBUFFER_SIZE. Main thread.
    static FrameBuffer* create(int width, int height);

    /// The default frame buffer, made on the first call with a view: it wraps the current
    /// GL_FRAMEBUFFER_BINDING and comes autoreleased (the director retains it). Later calls return it
    /// and read no GL state. With a null view, and no default yet, null. Main thread.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    /// applyFBO on the default frame buffer, when there is one.
    static void applyDefaultFBO();
    /// clearFBO on every live frame buffer, in address order; the default one is bound at the end.
    static void clearAllFBOs();
    /// clearFBO on every live frame buffer but the default one, whose clear is the renderer's
    /// (Renderer::clear); each ends by binding the default one. The director's frame calls it.
    static void clearOffscreenFBOs();
    /// The frame buffers alive now, default one included, in address order.
    static const std::set<FrameBuffer*>& getLiveFrameBuffers();
    /// GL_MAX_RENDERBUFFER_SIZE of the current context (0 without one).
    static int getMaxRenderbufferSize();

    bool init(int width, int height);

    /// Binds the GL framebuffer; an off-screen one first attaches its targets when they changed.
    void applyFBO();
    /// Binds it, clears colour, depth and stencil with its clear values, then binds the default one.
    void clearFBO();

    /// Attaches the colour target (a texture or a render buffer) in place of the old one; false
    /// (logged) on the default frame buffer or for a target of another size. Null detaches.
    bool attachRenderTarget(RenderTargetBase* renderTarget);
    RenderTargetBase* getRenderTarget() const { return _renderTarget; }
    /// Attaches the depth-stencil target in place of the old one; false (logged) as above.
    bool attachDepthStencilTarget(RenderTargetDepthStencil* depthStencilTarget);
    RenderTargetDepthStencil* getDepthStencilTarget() const { return _depthStencilTarget; }

    void setClearColor(const ColorRGBAF& color) { _clearColor = color; }
    const ColorRGBAF& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    int8_t getClearStencil() const { return _clearStencil; }

    /// The GL framebuffer name (the view's own for the default frame buffer).
    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    /// Size in pixels of an off-screen frame buffer; 0 for the default one.
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

protected:
    FrameBuffer();
    /// An off-screen one releases its targets and deletes its GL framebuffer; the default one leaves
    /// the view's framebuffer alone. Either leaves the live set (and the default slot).
    ~FrameBuffer() override;

    bool initDefault();

    GLuint _fbo = 0;
    // Attachments must be made again on the next applyFBO; off-screen frame buffers only.
    bool _bindingDirty = true;
    ColorRGBAF _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    RenderTargetBase* _renderTarget = nullptr;
    RenderTargetDepthStencil* _depthStencilTarget = nullptr;
    bool _isDefault = false;
    int _width = 0;
    int _height = 0;
};

} // namespace tessel::experimental
