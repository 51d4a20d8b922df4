// A colour render buffer a frame buffer draws into, for pictures that are read back rather than drawn.
#pragma once

#include "renderer/RenderTargetBase.h"

namespace tessel::experimental {

class RenderTargetRenderBuffer : public RenderTargetBase {
public:
    /// A new autoreleased colour buffer of width x height pixels (RGBA8 where the GPU has
    /// GL_OES_rgb8_rgba8, else RGBA4); null (logged) for a bad size. Main thread.
    static RenderTargetRenderBuffer* create(int width, int height);

    bool init(int width, int height);

    GLuint getBuffer() const override { return _colorBuffer; }
    /// The GL internal format of the storage.
    GLenum getFormat() const { return _format; }

protected:
    RenderTargetRenderBuffer();
    ~RenderTargetRenderBuffer() override;

    GLuint _colorBuffer = 0;
    GLenum _format = 0;
};

} // namespace tessel::experimental
