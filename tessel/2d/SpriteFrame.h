// A named rectangle of a texture and how it was packed: rotated or not, how much transparent border was
// trimmed, and optionally a polygon covering only its opaque pixels. Sheets fill the sprite-frame cache
// with them; sprites and frame animations show them.
#pragma once

#include <string>

#include "2d/PolygonInfo.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    /// A frame of the texture, autoreleased; null when allocation fails. The rectangle, offset and
    /// untrimmed size are in pixels: rectInPixels is the picture as it lies upright (a rotated picture
    /// is stored turned 90 degrees clockwise), offsetInPixels is the centre of the trimmed picture
    /// relative to the centre of the untrimmed one.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);
    /// The same with the texture named by file and loaded through the texture cache when asked for.
    static SpriteFrame* createWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                                  bool rotated, const Vec2& offsetInPixels,
                                                  const Size& untrimmedSizeInPixels);

    /// Releases the texture.
    ~SpriteFrame() override;

    /// A new autoreleased frame with this frame's texture, file name, rectangle, rotation, offset and
    /// untrimmed size; the polygon is not copied.
    SpriteFrame* clone() const override;

    /// Retains the texture and stores the pixel values; the point values are derived from them by the
    /// director's content scale factor. Returns true.
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);

    /// The held texture; without one, the texture cache's texture for the file name (loaded on first
    /// use, not kept by the frame), or null.
    Texture2D* getTexture();
    /// Retains the new texture, releases the old one.
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return _textureFilename; }

    /// Points (pixels / content scale factor).
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size);
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& sizeInPixels);

    /// Copies the polygon (a deep copy).
    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    /// Whether the frame has polygon vertices of its own.
    bool hasPolygonInfo() const { return _polygonInfo.getVertCount() != 0; }

protected:
    SpriteFrame() = default;

    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

} // namespace tessel
