/*
 * Keeps a picture's place in a texture in two units, pixels and points, and holds the two in step.
 * The factories allocate a frame, run an init method and hand the frame over autoreleased. The
 * init methods pass pixel values through the pixel setters, which derive the point values; the
 * point setters work the other way round. The scale factor is read from the director at each such
 * call and not stored in the frame, so a later change of it leaves existing frames unchanged until
 * a setter runs again.
 */
#include "2d/SpriteFrame.h"

#include <new>

#include "base/Director.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

// With a factor of 2, a pixel rectangle at (10, 20) of 64 x 32 becomes (5, 10) of 32 x 16. The
// factor must not be zero.
Rect toPoints(const Rect& rectInPixels) {
    const float factor = contentScaleFactor();
    return {rectInPixels.origin.x / factor, rectInPixels.origin.y / factor, rectInPixels.size.width / factor,
            rectInPixels.size.height / factor};
}

Rect toPixels(const Rect& rect) {
    const float factor = contentScaleFactor();
    return {rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
            rect.size.height * factor};
}

} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame != nullptr &&
        frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    // Reached with null after a failed allocation, which delete ignores, or with a frame that
    // failed its init and was not autoreleased yet.
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                                    bool rotated, const Vec2& offsetInPixels,
                                                    const Size& untrimmedSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame != nullptr && frame->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels,
                                                           untrimmedSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::~SpriteFrame() {
    TS_SAFE_RELEASE_NULL(_texture);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    setTexture(texture);
    _rotated = rotated;
    setRectInPixels(rectInPixels);
    setOffsetInPixels(offsetInPixels);
    setOriginalSizeInPixels(untrimmedSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    // Drops a texture held so far, so that getTexture goes by the file name. No file is opened
    // here; a wrong name shows only once the texture is asked for.
    setTexture(nullptr);
    _textureFilename = filename;
    _rotated = rotated;
    setRectInPixels(rectInPixels);
    setOffsetInPixels(offsetInPixels);
    setOriginalSizeInPixels(untrimmedSizeInPixels);
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // This init clears the copy's texture, so setTexture has to come after it. The copy's point
    // values are derived afresh from the pixel values with the current scale factor.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                  _originalSizeInPixels);
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

Texture2D* SpriteFrame::getTexture() {
    if (_texture != nullptr) {
        return _texture;
    }
    if (!_textureFilename.empty()) {
        // The result is not stored in _texture, so each call without a held texture asks the cache
        // again.
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (_texture == texture) {
        return;
    }
    // Retaining first keeps the new texture alive even if releasing the old one drops the last
    // other reference to it. Null is a valid argument and leaves the frame without a texture.
    TS_SAFE_RETAIN(texture);
    TS_SAFE_RELEASE(_texture);
    _texture = texture;
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = toPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = toPoints(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    const float factor = contentScaleFactor();
    _offsetInPixels = Vec2(offset.x * factor, offset.y * factor);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    const float factor = contentScaleFactor();
    _offset = Vec2(offsetInPixels.x / factor, offsetInPixels.y / factor);
}

void SpriteFrame::setOriginalSize(const Size& size) {
    _originalSize = size;
    const float factor = contentScaleFactor();
    _originalSizeInPixels = Size(size.width * factor, size.height * factor);
}

void SpriteFrame::setOriginalSizeInPixels(const Size& sizeInPixels) {
    _originalSizeInPixels = sizeInPixels;
    const float factor = contentScaleFactor();
    _originalSize = Size(sizeInPixels.width / factor, sizeInPixels.height / factor);
}

} // namespace tessel
