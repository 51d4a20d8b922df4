/*
 * Builds a texture-backed target in two phases: create allocates the object, and init checks the
 * format, then the size, and only then makes the texture. A failure at any step makes init return
 * false, and create deletes the half-built object and returns null. The target holds one reference
 * to its texture until the destructor or a later successful init releases it.
 */
#include "renderer/RenderTarget.h"

#include <new>

#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Size.h"
#include "renderer/Texture2D.h"

namespace tessel::experimental {

namespace {

bool isRenderableFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::RGB565:
    case PixelFormat::RGB888:
        return true;
    default:
        return false;
    }
}

} // namespace

RenderTarget* RenderTarget::create(int width, int height, PixelFormat format) {
    auto* target = new (std::nothrow) RenderTarget();
    if (target != nullptr && target->init(width, height, format)) {
        target->autorelease();
        return target;
    }
    // Reached with null when the allocation failed, which delete ignores.
    delete target;
    return nullptr;
}

RenderTarget::RenderTarget() : RenderTargetBase(Type::Texture2D) {}

RenderTarget::~RenderTarget() {
    TS_SAFE_RELEASE_NULL(_texture);
}

bool RenderTarget::init(int width, int height, PixelFormat format) {
    TS_FAIL_IF(!isRenderableFormat(format), false, "framebuffer: texture target of pixel format %d refused",
               static_cast<int>(format));
    if (!initSize(width, height, Configuration::getInstance()->getMaxTextureSize(), "texture target")) {
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    TS_FAIL_IF(texture == nullptr, false, "framebuffer: out of memory for a texture target");
    // No pixels: the frame buffer fills the texture.
    if (!texture->initWithData(nullptr, 0, format, width, height, Size(float(width), float(height)))) {
        texture->release();
        log("framebuffer: texture target of %d x %d could not be made", width, height);
        return false;
    }
    // The old texture goes only once its replacement is complete; on a first init there is none.
    TS_SAFE_RELEASE(_texture);
    // Takes over the reference that came with new, so no retain is needed.
    _texture = texture;
    return true;
}

} // namespace tessel::experimental
