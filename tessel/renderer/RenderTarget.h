// A texture a frame buffer draws into, which can then be drawn like any other texture.
#pragma once

#include "platform/PixelFormat.h"
#include "renderer/RenderTargetBase.h"

namespace tessel::experimental {

class RenderTarget : public RenderTargetBase {
public:
    /// A new autoreleased target with an uninitialised texture of width x height pixels in `format`
    /// (RGBA8888, RGBA4444, RGB5A1, RGB565 or RGB888: formats GL ES 2.0 can render to); null (logged)
    /// for another format, a bad size or a texture GL refused. Main thread.
    static RenderTarget* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888);

    bool init(int width, int height, PixelFormat format);

    ::tessel::Texture2D* getTexture() const override { return _texture; }

protected:
    RenderTarget();
    ~RenderTarget() override;

    ::tessel::Texture2D* _texture = nullptr;
};

} // namespace tessel::experimental
