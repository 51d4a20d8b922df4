/*
 * Keeps a textured quad, or a polygon mesh in its place, in step with a node's rectangle, flips,
 * colour and transform. Outside a batch the vertices stay in the sprite's own space, and draw
 * queues them with the transform. Inside a batch node draw does nothing: setters leave a dirty
 * mark, which updateTransform turns into corners in the batch's space, written to the shared
 * atlas. The inits and frame setters meet in setTextureRect, which goes back to the plain quad, so
 * a polygon has to be applied after it.
 */
#include "2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ResourceMisses.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {

// Shared by the lookups by frame name: a miss is both logged and recorded, and the caller then
// gives up without changing a sprite.
void noteMissingFrame(const std::string& frameName) {
    log("sprite: no sprite frame named '%s'", frameName.c_str());
    ResourceMisses::note(ResourceKind::SpriteFrame, frameName);
}

// The creators' last step: the autoreleased sprite when its init worked, else null (the sprite deleted).
Sprite* finishCreate(Sprite* sprite, bool initialised) {
    if (sprite != nullptr && initialised) {
        sprite->autorelease();
        return sprite;
    }
    // Reached with null too, when the allocation failed; deleting null does nothing.
    delete sprite;
    return nullptr;
}

// Scales origin and size alike, which takes a rectangle from points to pixels: (10, 20, 60, 40) at
// a content scale of 2 becomes (20, 40, 120, 80).
Rect scaled(const Rect& rect, float factor) {
    return {rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
            rect.size.height * factor};
}

TextureCache* textureCache() {
    return Director::getInstance()->getTextureCache();
}

// The texture cache's texture for the file; null for no name, no cache (after the director's reset) or
// an image that cannot be loaded (the cache logs why).
Texture2D* loadTexture(const std::string& filename) {
    TextureCache* cache = textureCache();
    return (cache != nullptr && !filename.empty()) ? cache->addImage(filename) : nullptr;
}

} // namespace

// --- Creation ----------------------------------------------------------------------------------------

Sprite* Sprite::createEmpty() {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->init());
}

// A null texture is accepted here: the rectangle is then empty and setTexture puts the white image
// in.
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->initWithTexture(texture, rect, rotated));
}

// Unlike a null texture, a file that cannot be loaded fails the init, so the caller gets null and
// not a white sprite.
Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->initWithFile(filename));
}

Sprite* Sprite::createWithPolygon(const PolygonInfo& polygonInfo) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->initWithPolygon(polygonInfo));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite != nullptr && sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        noteMissingFrame(frameName);
        return nullptr;
    }
    // The frame is known to exist here, so a null from this call means that the allocation or the
    // init failed.
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() {
    // The draw queues its command with the transform it is given: the visit need not load the stack.
    _drawReadsModelViewStack = false;
    // Records where the block of members from _batchNode through the triangles record lies, as a
    // byte offset and a length. Both follow the order in which the class declares its members, and
    // both are stored in 16 bits, so the block must begin and fit within 65535 bytes.
    const auto* self = reinterpret_cast<const char*>(this);
    const auto* first = reinterpret_cast<const char*>(&_batchNode);
    // Through the polygon's triangles record, after the command and the quad whose vertices queueing
    // moves into the renderer's frame array.
    const auto* end = reinterpret_cast<const char*>(&_polygon.getTriangles() + 1);
    _drawFieldsOffset = uint16_t(first - self);
    _drawFieldsBytes = uint16_t(end - first);
}

Sprite::~Sprite() {
    // These two references were taken in setSpriteFrame and setTexture. The batch node and its
    // atlas are stored without a retain, so they are not released here.
    TS_SAFE_RELEASE_NULL(_spriteFrame);
    TS_SAFE_RELEASE_NULL(_texture);
    // Released here: the node base only forgets its program state.
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

// --- Inits -------------------------------------------------------------------------------------------

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // Stays an empty rectangle at the origin when there is no texture.
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Resets the sprite's state before the setters below run, since they read the batch node,
        // the flips and the colour mode.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = false;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;

        // The corners get a colour here because setTexture recolours them only when the new
        // texture changes whether opacity is multiplied into the colour.
        _quad = TexturedQuad{};
        const ColorRGBA white(255, 255, 255, 255);
        _quad.bl.colors = white;
        _quad.br.colors = white;
        _quad.tl.colors = white;
        _quad.tr.colors = white;

        setProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP));

        // The texture goes first: setTextureRect divides by its pixel size to get the texture
        // coordinates.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // Set last, since setBatchNode(nullptr) above has just cleared both marks. The sprite
    // therefore starts out dirty even when the node's init failed.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = loadTexture(filename);
    if (texture == nullptr) {
        return false;
    }
    // The whole texture, in points, is the rectangle.
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = loadTexture(filename);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        noteMissingFrame(frameName);
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    // Lays the frame out as if it were upright and untrimmed; setSpriteFrame then does the layout
    // again with the frame's rotation, trim offset, original size and polygon.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect(), false);
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& polygonInfo) {
    Texture2D* texture = loadTexture(polygonInfo.getFilename());
    if (texture == nullptr) {
        return false;
    }
    // Gives a plain quad over the whole texture first and clears the flips, so setPolygonInfo
    // below mirrors nothing.
    if (!initWithTexture(texture)) {
        return false;
    }
    setPolygonInfo(polygonInfo);
    // The polygon's rectangle is in pixels while the content size is in points: 200 pixels at a
    // content scale of 2 make 100 points. It replaces the whole texture's size, which the init had
    // set.
    const Size sizeInPixels = polygonInfo.getRect().size;
    setContentSize(Size(sizeInPixels.width / _director->getContentScaleFactor(),
                        sizeInPixels.height / _director->getContentScaleFactor()));
    return true;
}

// --- Texture -----------------------------------------------------------------------------------------

void Sprite::setTexture(const std::string& filename) {
    // A failed load passes null on, so the sprite turns to the white image and the rectangle below
    // takes that image's size.
    setTexture(loadTexture(filename));
    Rect rect;
    if (_texture != nullptr) {
        rect.size = _texture->getContentSize();
    }
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        TextureCache* cache = textureCache();
        TS_FAIL_IF(cache == nullptr, , "sprite: no texture cache for the white image");
        // The white image is kept in the cache under its own key, so sprites without a texture
        // share one and it is built only when the cache lacks it.
        texture = cache->getTextureForKey(kWhiteImageKey);
        if (texture == nullptr) {
            auto* image = new (std::nothrow) Image();
            if (image != nullptr) {
                // Two by two pixels of four bytes each, 16 bytes in all, every one 0xFF: opaque
                // white.
                unsigned char pixels[2 * 2 * 4];
                std::fill(std::begin(pixels), std::end(pixels), static_cast<unsigned char>(0xFF));
                if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false)) {
                    texture = cache->addImage(image, kWhiteImageKey);
                }
                // Drops the reference held since new, whether or not a texture came out of it.
                image->release();
            }
            TS_FAIL_IF(texture == nullptr, , "sprite: the built-in white image could not be made");
        }
    }
    // A batched sprite always shows the batch node's texture.
    if (_batchNode != nullptr) {
        return;
    }
    if (_texture != texture) {
        // The new texture is retained before the old one is released, so it cannot be destroyed in
        // between if the old one held its last reference.
        TS_SAFE_RETAIN(texture);
        TS_SAFE_RELEASE(_texture);
        _texture = texture;
        // Both depend on the texture alone or on its texels, so they run only when it changes. A
        // blend function chosen earlier by a caller is replaced here.
        updateBlendFunc();
        updateOpaqueTexels();
    }
}

// Keeps the blend function and the vertex colours in agreement: with premultiplied texels the
// colour must carry the opacity as well, and with straight alpha the blending applies it, so doing
// both would darken the sprite twice.
void Sprite::updateBlendFunc() {
    if (_texture != nullptr && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// A batched sprite is drawn from the atlas, and setTexture leaves _texture alone in that state, so
// sizes and comparisons have to go by the atlas's texture.
Texture2D* Sprite::textureShown() const {
    if (_batchNode != nullptr && _textureAtlas != nullptr) {
        return _textureAtlas->getTexture();
    }
    return _texture;
}

// --- Texture rectangle -------------------------------------------------------------------------------

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The order matters: the offset is worked out from the content size and the rectangle, and the
// vertices from the offset. The untrimmed size becomes the content size, so a trimmed picture
// keeps the place it had in its full image.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);
    updateOffsetPosition();
    if (_batchNode != nullptr) {
        // The batch path builds the vertices in the batch node's space.
        setDirty(true);
    } else {
        rebuildQuadVertices();
    }
    // Points the triangles at the sprite's own quad again, which drops any polygon mesh set
    // before.
    _polygon.setQuad(&_quad);
    updateQuadSpansContentBox();
}

void Sprite::setVertexRect(const Rect& rect) {
    _rect = rect;
}

// Finds the lower left corner of the trimmed picture inside the content box. With content 100 x
// 80, a rectangle of 60 x 40 and a trim offset of (5, -3), it is (5 + 20, -3 + 20) = (25, 17).
// Flipped in x it is -5 + 20 = 15, which leaves on the left the 15 points that were on the right.
void Sprite::updateOffsetPosition() {
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (_flippedY) {
        relativeOffset.y = -relativeOffset.y;
    }
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2.0f;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2.0f;
}

// Puts the corners in the sprite's own space, untransformed: an offset of (25, 17) and a rectangle
// of 60 x 40 span x 25 to 85 and y 17 to 57. Flips are not applied here, as the texture
// coordinates carry them after setTextureRect.
void Sprite::rebuildQuadVertices() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    Texture2D* texture = textureShown();
    // Without a texture, or with one of no size, the old coordinates stay; this also keeps the
    // divisions below from dividing by zero.
    if (texture == nullptr || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        return;
    }
    const Rect rect = scaled(rectInPoints, _director->getContentScaleFactor());
    const float width = float(texture->getPixelsWide());
    const float height = float(texture->getPixelsHigh());
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    if (_rectRotated) {
        // The picture lies turned 90 degrees clockwise: its width runs down the texture.
        left = rect.origin.x / width;
        // Height and width trade places. At a content scale of 1, the rectangle (10, 20, 60, 40)
        // in a 200 x 100 texture gives left 0.05, right 0.25, top 0.2 and bottom 0.8.
        right = (rect.origin.x + rect.size.height) / width;
        top = rect.origin.y / height;
        bottom = (rect.origin.y + rect.size.width) / height;
        // The picture's width runs along the texture's vertical axis here, so a flip in x swaps
        // top and bottom, and a flip in y swaps left and right.
        if (_flippedX) {
            std::swap(top, bottom);
        }
        if (_flippedY) {
            std::swap(left, right);
        }
        // Going from bottom left to bottom right moves down the texture, from top to bottom, at
        // the same horizontal coordinate.
        _quad.bl.texCoords = Vec2(left, top);
        _quad.br.texCoords = Vec2(left, bottom);
        _quad.tl.texCoords = Vec2(right, top);
        _quad.tr.texCoords = Vec2(right, bottom);
    } else {
        // The same rectangle (10, 20, 60, 40) lying upright in a 200 x 100 texture gives left
        // 0.05, right 0.35, top 0.2 and bottom 0.6; a flip in x then puts 0.35 at the left
        // corners.
        left = rect.origin.x / width;
        right = (rect.origin.x + rect.size.width) / width;
        top = rect.origin.y / height;
        bottom = (rect.origin.y + rect.size.height) / height;
        if (_flippedX) {
            std::swap(left, right);
        }
        if (_flippedY) {
            std::swap(top, bottom);
        }
        _quad.bl.texCoords = Vec2(left, bottom);
        _quad.br.texCoords = Vec2(right, bottom);
        _quad.tl.texCoords = Vec2(left, top);
        _quad.tr.texCoords = Vec2(right, top);
    }
    // Another part of the texture may be showing now, so whether it is opaque has to be asked
    // again.
    updateOpaqueTexels();
}

// --- Frames ------------------------------------------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        noteMissingFrame(frameName);
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    // Only the reference counting is skipped for the same frame; the layout below is applied
    // again, which undoes a rectangle or polygon set since.
    if (_spriteFrame != frame) {
        frame->retain();
        TS_SAFE_RELEASE(_spriteFrame);
        _spriteFrame = frame;
    }
    // Must precede setTextureRect, which places the quad by this offset.
    _unflippedOffsetPositionFromCenter = frame->getOffset();

    Texture2D* texture = frame->getTexture();
    // A batched sprite keeps its own texture pointer through this call and goes on showing the
    // atlas's texture.
    if (texture != _texture) {
        setTexture(texture);
    }
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());
    // Comes after setTextureRect, which would otherwise put the plain quad back over the polygon.
    if (frame->hasPolygonInfo()) {
        setPolygonInfo(frame->getPolygonInfo());
    }
}

void Sprite::setPolygonInfo(const PolygonInfo& polygonInfo) {
    _polygon = polygonInfo;
    // The copy comes white and upright: give it the sprite's colour and flips.
    PolygonInfo::Triangles& triangles = _polygon.getTriangles();
    // The polygon keeps upright texture coordinates, so the flips go into the positions: in a
    // content width of 100, a vertex at x = 25 moves to 75. The content size must therefore be
    // right before this runs on a flipped sprite.
    for (int64_t i = 0; i < triangles.vertCount; ++i) {
        Vec3& position = triangles.verts[i].vertices;
        if (_flippedX) {
            position.x = _contentSize.width - position.x;
        }
        if (_flippedY) {
            position.y = _contentSize.height - position.y;
        }
    }
    updateQuadSpansContentBox();
    updateColor();
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (frame == nullptr) {
        return false;
    }
    Texture2D* frameTexture = frame->getTexture();
    Texture2D* shown = textureShown();
    if (frameTexture == nullptr || shown == nullptr) {
        return false;
    }
    // Textures are compared by their GL name, so two texture objects count as the same when the
    // name is equal. Rotation and original size take no part.
    return frame->getRect().equals(_rect) && frameTexture->getName() == shown->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame != nullptr) {
        return _spriteFrame;
    }
    // With no frame stored, a new one is made from the current state at each call and not kept.
    // The sprite's values are in points and are multiplied up to pixels: 50 points at a content
    // scale of 2 become 100.
    const float factor = _director->getContentScaleFactor();
    return SpriteFrame::createWithTexture(
        _texture, scaled(_rect, factor), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * factor, _unflippedOffsetPositionFromCenter.y * factor),
        Size(_contentSize.width * factor, _contentSize.height * factor));
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, int64_t frameIndex) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache != nullptr ? cache->getAnimation(animationName) : nullptr;
    TS_FAIL_IF(animation == nullptr, , "sprite: no animation named '%s'", animationName.c_str());
    const RefVector<AnimationFrame*>& frames = animation->getFrames();
    // The negative test comes first because the cast would turn a negative index into a huge
    // unsigned one. An animation without frames fails for index 0 as well.
    TS_FAIL_IF(frameIndex < 0 || uint64_t(frameIndex) >= frames.size(), ,
               "sprite: animation '%s' has no frame %lld (it has %zu)", animationName.c_str(),
               static_cast<long long>(frameIndex), frames.size());
    AnimationFrame* frame = frames.at(size_t(frameIndex));
    // An entry without a sprite frame leaves the sprite as it is.
    if (frame != nullptr && frame->getSpriteFrame() != nullptr) {
        setSpriteFrame(frame->getSpriteFrame());
    }
}

// --- Flips and colour --------------------------------------------------------------------------------

void Sprite::setFlippedX(bool flippedX) {
    // Needed for correctness, not just speed: outside a batch the code below mirrors the vertices
    // relative to where they are, so running it twice would undo the flip.
    if (_flippedX == flippedX) {
        return;
    }
    _flippedX = flippedX;
    if (_batchNode != nullptr) {
        refreshForBatch();
        return;
    }
    // Works for quad and polygon alike, as the triangles point at the sprite's quad when there is
    // no mesh. Texture coordinates stay as they are: if setTextureRect has already swapped them
    // for a flip, mirroring the positions now cancels it.
    PolygonInfo::Triangles& triangles = _polygon.getTriangles();
    for (int64_t i = 0; i < triangles.vertCount; ++i) {
        Vec3& position = triangles.verts[i].vertices;
        position.x = _contentSize.width - position.x;
    }
    // A mirrored quad has its left corners on the right, so the flag normally turns false and draw
    // takes the general path.
    updateQuadSpansContentBox();
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) {
        return;
    }
    _flippedY = flippedY;
    if (_batchNode != nullptr) {
        refreshForBatch();
        return;
    }
    // The same mirroring as in setFlippedX, but about the middle of the content height.
    PolygonInfo::Triangles& triangles = _polygon.getTriangles();
    for (int64_t i = 0; i < triangles.vertCount; ++i) {
        Vec3& position = triangles.verts[i].vertices;
        position.y = _contentSize.height - position.y;
    }
    updateQuadSpansContentBox();
}

void Sprite::refreshForBatch() {
    // Batched quads are rebuilt from the offset and the rectangle at every update, so the flips are
    // carried by the texture coordinates and the trim offset alone.
    setTextureCoords(_rect);
    // A flip moves a trimmed picture within its box, so the offset changes along with the texture
    // coordinates; the mark makes updateTransform rebuild the corners from it.
    updateOffsetPosition();
    setDirty(true);
}

void Sprite::updateColor() {
    ColorRGBA color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Multiplies the opacity into the colour in whole numbers, rounding down: red 200 at opacity
    // 128 gives 200 * 128 / 255 = 100. Alpha itself stays 128.
    if (_opacityModifyRGB) {
        color.r = uint8_t(color.r * _displayedOpacity / 255);
        color.g = uint8_t(color.g * _displayedOpacity / 255);
        color.b = uint8_t(color.b * _displayedOpacity / 255);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    PolygonInfo::Triangles& triangles = _polygon.getTriangles();
    // When the triangles point at the sprite's own quad, its corners have their colour already;
    // only a separate mesh needs the loop.
    if (triangles.verts != &_quad.tl) {
        for (int64_t i = 0; i < triangles.vertCount; ++i) {
            triangles.verts[i].colors = color;
        }
    }
    if (_batchNode != nullptr) {
        // A colour change leaves the corners alone, so a sprite with a place in the atlas can
        // write its quad at once. Without a place, the mark leaves the write to updateTransform.
        if (_atlasIndex != kIndexNotInitialized && _textureAtlas != nullptr) {
            writeQuadToAtlas();
        } else {
            setDirty(true);
        }
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB != modify) {
        _opacityModifyRGB = modify;
        updateColor();
    }
}

// --- Dirty marks -------------------------------------------------------------------------------------

void Sprite::markDirtyAfterTransformChange() {
    // A sprite already marked has marked the sprites below it, so further moves cost one test
    // until updateTransform or setBatchNode(nullptr) clears the mark.
    if (!_recursiveDirty) {
        _recursiveDirty = true;
        setDirty(true);
        if (!_children.empty()) {
            setDirtyRecursively(true);
        }
    }
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // Children that are not sprites are passed over, and so are the sprites below them.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setDirtyRecursively(true);
        }
    }
}

// Like the transform setters that follow it, stores the value through the node and then marks the
// sprite: the atlas holds corners already transformed, so a batched sprite and the sprites below
// it would otherwise stay where they were.
void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markDirtyAfterTransformChange();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markDirtyAfterTransformChange();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markDirtyAfterTransformChange();
}

void Sprite::setScaleXY(float scaleX, float scaleY) {
    Node::setScaleXY(scaleX, scaleY);
    markDirtyAfterTransformChange();
}

void Sprite::setPositionVec(const Vec2& position) {
    Node::setPositionVec(position);
    markDirtyAfterTransformChange();
}

void Sprite::setPositionXY(float x, float y) {
    Node::setPositionXY(x, y);
    markDirtyAfterTransformChange();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markDirtyAfterTransformChange();
}

void Sprite::setSkewX(float skewXDegrees) {
    Node::setSkewX(skewXDegrees);
    markDirtyAfterTransformChange();
}

void Sprite::setSkewY(float skewYDegrees) {
    Node::setSkewY(skewYDegrees);
    markDirtyAfterTransformChange();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markDirtyAfterTransformChange();
}

// Visibility needs the mark as well, because a batched sprite is hidden by collapsing its quad in
// updateTransform.
void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markDirtyAfterTransformChange();
}

void Sprite::setRotation(float rotationDegrees) {
    Node::setRotation(rotationDegrees);
    markDirtyAfterTransformChange();
}

void Sprite::setRotationSkewX(float rotationDegrees) {
    Node::setRotationSkewX(rotationDegrees);
    markDirtyAfterTransformChange();
}

void Sprite::setRotationSkewY(float rotationDegrees) {
    Node::setRotationSkewY(rotationDegrees);
    markDirtyAfterTransformChange();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore) {
    Node::setIgnoreAnchorPointForPosition(ignore);
}

void Sprite::setContentSize(const Size& contentSize) {
    Node::setContentSize(contentSize);
    // The flag compares the corners with this size. The vertices are not rebuilt here, so a size
    // that no longer matches them turns the flag off.
    updateQuadSpansContentBox();
}

// --- Children ----------------------------------------------------------------------------------------

void Sprite::addChildWithTag(Node* child, int localZOrder, int tag) {
    // In a batch, the batch node may refuse the child, which is then not added at all. The cast
    // that follows relies on acceptChild letting only sprites through.
    if (_batchNode != nullptr) {
        if (!_batchNode->acceptChild(child)) {
            return;
        }
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    Node::addChildWithTag(child, localZOrder, tag);
}

void Sprite::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    // The same steps as in addChildWithTag: acceptance, a place in the batch, the reorder mark,
    // then the node's own list.
    if (_batchNode != nullptr) {
        if (!_batchNode->acceptChild(child)) {
            return;
        }
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    Node::addChildWithName(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // Leaving early for a node with another parent keeps that node's quad in the atlas.
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // The quad is taken out of the atlas while the child is still attached, before the node drops
    // it and perhaps its last reference.
    if (_batchNode != nullptr) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    // The atlas is cleared first, since the child list walked here is emptied by the node's call
    // below.
    if (_batchNode != nullptr) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                _batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    TS_FAIL_IF(child == nullptr, , "sprite: reorderChild of a null node");
    // Once the reorder mark is set the batch node has been told, or a child was added, so the
    // request is not repeated until the children are sorted.
    if (_batchNode != nullptr && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    Node::sortAllChildren();
    // The order of quads in a batch depends on the whole subtree, so the children sort theirs too;
    // in each sprite the mark decides whether there is work.
    if (_batchNode != nullptr) {
        for (Node* child : _children) {
            child->sortAllChildren();
        }
    }
    _reorderChildDirty = false;
}

void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) {
        return;
    }
    _reorderChildDirty = true;
    // Climbs through the parent sprites and stops at the batch node, at a parent that is not a
    // sprite, or at one already marked.
    Node* node = _parent;
    if (node != nullptr && node != _batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
        }
    }
}

// --- Batch -------------------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    _batchNode = batchNode;
    if (batchNode == nullptr) {
        // Leaving the batch: the corners may still be in the batch's space after updateTransform,
        // so they are rebuilt in the sprite's own space and the triangles are pointed at them
        // again.
        _atlasIndex = kIndexNotInitialized;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        rebuildQuadVertices();
        _polygon.setQuad(&_quad);
    } else {
        _transformToBatch = Mat4::IDENTITY;
        // Taken before refreshForBatch, which reads the atlas's texture to work out the texture
        // coordinates.
        _textureAtlas = batchNode->getTextureAtlas();
        refreshForBatch();
    }
    updateQuadSpansContentBox();
}

// Brings a batched sprite's atlas entry up to date. The parent sprite must have been updated
// first, as its transform and hidden state are read here; the node's own update is called last,
// after this sprite's values are final.
void Sprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite =
            (_parent != nullptr && _parent != _batchNode) ? dynamic_cast<Sprite*>(_parent) : nullptr;
        // The hidden state is handed down through _shouldBeHidden, so a sprite below a hidden one
        // vanishes even if it is visible itself.
        if (!_visible || (parentSprite != nullptr && parentSprite->_shouldBeHidden)) {
            // The sprite keeps its place in the atlas, and four equal corners cover no pixels.
            _quad.br.vertices = Vec3::ZERO;
            _quad.tl.vertices = Vec3::ZERO;
            _quad.tr.vertices = Vec3::ZERO;
            _quad.bl.vertices = Vec3::ZERO;
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // Directly under the batch node the sprite's own transform is enough; deeper down, the
            // parent's transform to the batch is multiplied in front of it.
            if (parentSprite == nullptr) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            // The flips are in the texture coordinates already (refreshForBatch): the corners stay put.
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            const float tx = m[12];
            const float ty = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            const float sr2 = -m[4];
            const float z = _positionZ;
            // Applies the 2D part of the matrix by hand. For a quarter turn counterclockwise with
            // a translation of (10, 20), m[0] = 0, m[1] = 1, m[4] = -1 and m[5] = 0, so the point
            // (3, 4) goes to (-4 + 10, 3 + 20) = (6, 23). The depth is the sprite's own z, not a
            // transformed one.
            auto corner = [&](float px, float py) {
                return Vec3(px * cr - py * sr2 + tx, px * sr + py * cr2 + ty, z);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tl.vertices = corner(x1, y2);
            _quad.tr.vertices = corner(x2, y2);
        }
        writeQuadToAtlas();
        updateQuadSpansContentBox();
        // Clearing both marks lets the next transform change spread through the subtree again.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// --- Drawing -----------------------------------------------------------------------------------------

// Inline into both draws: the moved sprite's path pays no call for it.
inline void Sprite::initTrianglesCommand(const Mat4& transform, uint32_t flags) {
    // Passes pointers to the vertices and indices, which the sprite or its polygon still holds.
    // The texture must not be null; the callers have tested that.
    const PolygonInfo::Triangles& polygon = _polygon.getTriangles();
    TrianglesCommand::Triangles triangles;
    triangles.verts = polygon.verts;
    triangles.indices = polygon.indices;
    triangles.vertCount = polygon.vertCount;
    triangles.indexCount = polygon.indexCount;
    _trianglesCommand.init(_globalZOrder, _texture->getName(), _glProgramState,
                           _opaqueTexels ? blendFuncOverOpaqueTexels(transform, flags) : _blendFunc,
                           triangles, transform, flags);
}

// Picks the blend function for a sprite whose texels are known to be opaque. Source-over with an
// alpha of 1 gives source * 1 + destination * 0, so blending can be turned off without changing
// the picture. Any condition that could let an alpha below 1 through keeps the sprite's own
// function.
const BlendFunc& Sprite::blendFuncOverOpaqueTexels(const Mat4& transform, uint32_t flags) const {
    // 64 x 64 points: smaller sprites gain little, and a blend of their own would split their batch.
    constexpr float kLeastArea = 64.0f * 64.0f;
    const bool sourceOver = _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA &&
                            (_blendFunc.src == GL_ONE || _blendFunc.src == GL_SRC_ALPHA);
    // A different opacity version means that the texture has changed since its texels were
    // examined, so the earlier answer no longer counts. Uniforms set on the program state could
    // alter the output alpha.
    if (!sourceOver || _displayedOpacity != 255 || (flags & RenderCommand::kFlagRender3D) != 0 ||
        _texture->getOpacityVersion() != _opaqueTexelsVersion || _glProgramState == nullptr ||
        _glProgramState->getUniformCount() != 0) {
        return _blendFunc;
    }
    const GLProgram* program = _glProgramState->getGLProgram();
    if (program == nullptr || !program->isOutputScaledByVertexColor()) {
        return _blendFunc;
    }
    // The determinant of the 2D part is the factor by which the transform scales areas. A 50 x 50
    // sprite scaled by 2 covers 4 * 2500 = 10000, above 4096, and is drawn without blending;
    // unscaled it covers 2500 and keeps its own function.
    const float areaScale = std::abs(transform.m[0] * transform.m[5] - transform.m[1] * transform.m[4]);
    return areaScale * _rect.size.width * _rect.size.height >= kLeastArea ? BlendFunc::DISABLE : _blendFunc;
}

void Sprite::updateOpaqueTexels() {
    // Stays false for a batched sprite, which does not queue a command of its own.
    _opaqueTexels = false;
    if (_texture == nullptr || _batchNode != nullptr) {
        return;
    }
    Rect pixels = scaled(_rect, _director->getContentScaleFactor());
    // A turned picture takes up its height across the texture and its width down it: 60 x 40
    // points at a content scale of 2 cover 80 x 120 pixels.
    if (_rectRotated) {
        std::swap(pixels.size.width, pixels.size.height);
    }
    _opaqueTexels = _texture->isOpaqueIn(pixels);
    _opaqueTexelsVersion = _texture->getOpacityVersion();
}

// The moved sprite under the default camera, what nearly every draw is, without the registers and stack
// the other cases need: those go to drawInGeneral by a tail call.
void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_texture == nullptr || _batchNode != nullptr) {
        return;
    }
    const Camera* camera = Camera::getVisitingCamera();
    const Scene* scene = _director->getRunningScene();
    // The visible rectangle is used only for the running scene's default camera; for any other
    // camera it stays null and the renderer does the test.
    const bool defaultCamera = camera != nullptr && scene != nullptr && camera == scene->getDefaultCamera();
    const Rect* visibleInWorld = defaultCamera ? camera->getVisibleRectInWorld() : nullptr;
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0 && visibleInWorld != nullptr && quadSpansContentBox()) {
        // The quad's corners are the content box's: transformed once for the frame's vertices, they give
        // the bounds too.
        initTrianglesCommand(transform, flags);
        // The bounds and the answer are kept for later frames, in which drawInGeneral can use them
        // again while the sprite has not moved.
        _insideBounds = renderer->addCommandIfVisible(&_trianglesCommand, *visibleInWorld, &_cullBounds);
        return;
    }
    drawInGeneral(renderer, transform, flags, defaultCamera ? camera : nullptr, visibleInWorld);
}

void Sprite::drawInGeneral(Renderer* renderer, const Mat4& transform, uint32_t flags,
                           const Camera* defaultCamera, const Rect* visibleInWorld) {
    const bool moved = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    // The bounds follow the transform; a moved camera re-tests them without transforming anything.
    if (moved || defaultCamera == nullptr) {
        _cullBounds = CullBounds::of(transform, _contentSize);
    }
    // With neither the sprite nor the default camera moved, the previous answer in _insideBounds
    // stands and no test is made.
    if (moved || defaultCamera == nullptr || defaultCamera->isViewProjectionUpdated()) {
        _insideBounds =
            visibleInWorld != nullptr ? _cullBounds.meets(*visibleInWorld) : renderer->isVisible(_cullBounds);
    }
    if (!_insideBounds) {
        return;
    }
    initTrianglesCommand(transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

// Queues without any visibility test and leaves the kept bounds alone, so deciding whether the
// sprite is in view is up to the caller.
void Sprite::queueTriangles(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_texture == nullptr || _batchNode != nullptr) {
        return;
    }
    initTrianglesCommand(transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

// Has to run after each change of the vertices, the content size or the triangles' source, because
// draw relies on the flag to take its bounds from the corners. The comparison is exact; a corner
// slightly off merely sends the sprite down the general path. A trimmed quad starting at (25, 17)
// fails it.
void Sprite::updateQuadSpansContentBox() {
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const auto at = [](const TexturedVertex& v, float x, float y) {
        return v.vertices.x == x && v.vertices.y == y && v.vertices.z == 0.0f;
    };
    _quadSpansContentBox = _polygon.getTriangles().verts == &_quad.tl && at(_quad.bl, 0.0f, 0.0f) &&
                           at(_quad.br, w, 0.0f) && at(_quad.tl, 0.0f, h) && at(_quad.tr, w, h);
}

// --- Misc --------------------------------------------------------------------------------------------

void Sprite::setProgramState(GLProgramState* programState) {
    setGLProgramState(programState);
}

void Sprite::writeQuadToAtlas() {
    // Does nothing until the sprite has both an atlas and a place in it, so callers need not test
    // either.
    if (_textureAtlas != nullptr && _atlasIndex != kIndexNotInitialized) {
        _textureAtlas->updateQuad(_quad, _atlasIndex);
    }
}

std::string Sprite::getDescription() const {
    const Texture2D* texture = textureShown();
    char text[96];
    // The text is cut to the buffer if it were ever longer, and a sprite without a texture reports
    // the id 0.
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag,
                  texture != nullptr ? int(texture->getName()) : 0);
    return text;
}

} // namespace tessel
