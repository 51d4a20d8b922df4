// The packed depth and stencil render buffer of an off-screen frame buffer.
#pragma once

#include "renderer/RenderTargetBase.h"

namespace tessel::experimental {

class RenderTargetDepthStencil : public RenderTargetBase {
public:
    /// A new autoreleased 24-bit depth, 8-bit stencil buffer of width x height pixels; null (logged)
    /// for a bad size or a GPU without GL_OES_packed_depth_stencil. Main thread.
    static RenderTargetDepthStencil* create(int width, int height);

    bool init(int width, int height);

    GLuint getBuffer() const override { return _depthStencilBuffer; }

protected:
    RenderTargetDepthStencil();
    ~RenderTargetDepthStencil() override;

    GLuint _depthStencilBuffer = 0;
};

} // namespace tessel::experimental
