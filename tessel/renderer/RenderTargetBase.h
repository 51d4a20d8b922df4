// What a frame buffer draws into: a texture or a render buffer of a fixed size in pixels. The concrete
// targets are RenderTarget (a texture), RenderTargetRenderBuffer (colour) and RenderTargetDepthStencil.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace tessel {
class Texture2D;
} // namespace tessel

namespace tessel::experimental {

class RenderTargetBase : public Ref {
public:
    /// How a frame buffer attaches the target: glFramebufferTexture2D or glFramebufferRenderbuffer.
    enum class Type {
        RenderBuffer,
        Texture2D,
    };

    Type getType() const { return _type; }
    /// Size in pixels.
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

    /// The texture drawn into; null for render buffers.
    virtual ::tessel::Texture2D* getTexture() const { return nullptr; }
    /// The GL render buffer name; 0 for textures.
    virtual GLuint getBuffer() const { return 0; }

protected:
    explicit RenderTargetBase(Type type) : _type(type) {}
    ~RenderTargetBase() override = default;

    /// Stores the size; false (logged) for a size GL cannot make: not positive, or above
    /// GL_MAX_RENDERBUFFER_SIZE / GL_MAX_TEXTURE_SIZE (`maxSize`, 0 when unknown: not checked).
    bool initSize(int width, int height, int maxSize, const char* what);

    Type _type;
    int _width = 0;
    int _height = 0;
};

} // namespace tessel::experimental
