/*
 * Draws a picture either whole or cut into up to nine slices, whose corners keep their size while
 * the edges and centre stretch to fill the content size. Initialising with a picture, changing the
 * frame and changing the insets all lead to the longer updateWithSprite, which stores the frame's
 * geometry and has createSlicedSprites cut it. Placement is deferred: setters raise dirty flags,
 * and visit settles them through prepareSlicesForVisit before drawing. The slices are kept apart
 * from the ordinary children, so lifecycle calls, colour, opacity and camera mask are passed on to
 * them explicitly.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ResourceMisses.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace tessel::ui {

namespace {

// An all-zero rectangle means "not given" here: as insets it selects the recorded insets or equal
// thirds, as a texture rectangle the whole texture.
bool isZero(const Rect& r) {
    return r.origin.x == 0.0f && r.origin.y == 0.0f && r.size.width == 0.0f && r.size.height == 0.0f;
}

/// The overlap of two rectangles; an empty overlap has width or height 0.
Rect intersectRect(const Rect& a, const Rect& b) {
    const float x = std::max(a.getMinX(), b.getMinX());
    const float y = std::max(a.getMinY(), b.getMinY());
    const float w = std::max(0.0f, std::min(a.getMaxX(), b.getMaxX()) - x);
    const float h = std::max(0.0f, std::min(a.getMaxY(), b.getMaxY()) - y);
    return Rect(x, y, w, h);
}

/// stretch / centre, or 0 when there is nothing to stretch: a centre of no size scales nothing.
float sliceScale(float stretch, float centre) {
    return centre > 0.0f ? stretch / centre : 0.0f;
}

} // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithFile(const std::string& file, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithFile(file, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithSpriteFrameName(name, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    log("Could not allocate Scale9Sprite()");
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithSpriteFrame(frame, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite::Scale9Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

// The slices go first, while this node's members are still intact; then the list drops its
// references, and last the retained source image is released.
Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
    _protectedChildren.clear();
    TS_SAFE_RELEASE(_scale9Image);
}

bool Scale9Sprite::init() {
    return init(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// The other init overloads end here. Without a sprite it still succeeds and leaves an empty node,
// which can be given a picture later through setSpriteFrame.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    if (sprite == nullptr) {
        return true;
    }
    Rect insets = capInsets;
    Texture2D* texture = sprite->getTexture();
    if (texture != nullptr && texture->isContain9PatchInfo()) {
        const Rect& recorded = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
        // Recorded insets mark the picture as a 9-patch even when the caller passes insets of its
        // own; the caller's insets then win, but the marker border is still cut away.
        if (!isZero(recorded)) {
            _isPatch9 = true;
            if (isZero(insets)) {
                insets = recorded;
            }
        }
    }
    updateWithSprite(sprite, rect, rotated, offset, originalSize, insets);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Sprite* sprite = Sprite::create(file);
    TS_FAIL_IF(sprite == nullptr, false, "scale9sprite: cannot load the image '%s'", file.c_str());
    return init(sprite, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    // The zero rectangle makes updateWithSprite use the whole texture and, as the original size is
    // then zero too, take that from the texture as well.
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    TS_FAIL_IF(frame == nullptr, false, "scale9sprite: a null sprite frame");
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    TS_FAIL_IF(sprite == nullptr, false, "scale9sprite: no sprite for the frame");
    // A packed frame may be trimmed and turned in its sheet, so its rotation, trim offset and
    // untrimmed size go along; the slices are computed in untrimmed coordinates.
    return init(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        // The caller logs in its own words; the miss is counted once, here.
        ResourceMisses::note(ResourceKind::SpriteFrame, name);
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

// --- Slices ------------------------------------------------------------------------------------------------

void Scale9Sprite::cleanupSlicedSprites() {
    // Each slot holds a reference of its own besides the one in _protectedChildren, so callers
    // also clear that list. A running slice gets onExit before its release, to balance the onEnter
    // it received.
    for (Sprite** slice : {&_topLeftSprite, &_topSprite, &_topRightSprite, &_leftSprite, &_centerSprite,
                           &_rightSprite, &_bottomLeftSprite, &_bottomSprite, &_bottomRightSprite}) {
        if (*slice != nullptr) {
            if ((*slice)->isRunning()) {
                (*slice)->onExit();
            }
            (*slice)->release();
            *slice = nullptr;
        }
    }
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// Rebuilds everything that depends on the picture. The rectangle and sizes may be references to
// this object's own members, as from setCapInsets, so the values that get adjusted are worked out
// in locals before being stored.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    // Read before anything is rebuilt, because new slices start with their own default colour and
    // opacity; both are applied again at the end.
    const uint8_t opacity = getOpacity();
    const ColorRGB color = getColor();
    cleanupSlicedSprites();
    _protectedChildren.clear();

    if (sprite != nullptr) {
        updateBlendFuncForTexture(sprite->getTexture());
        SpriteFrame* frame = sprite->getSpriteFrame();
        if (frame == nullptr) {
            return false;
        }
        // An image already held stays the same object and only takes over the new frame; the first
        // sprite is retained and becomes that image.
        if (_scale9Image != nullptr) {
            _scale9Image->setSpriteFrame(frame);
        } else {
            _scale9Image = sprite;
            _scale9Image->retain();
        }
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
    if (_scale9Image == nullptr) {
        return false;
    }

    // The insets are kept twice: _capInsets as given, for a later rebuild, and _capInsetsInternal,
    // which createSlicedSprites may replace with thirds.
    _capInsets = capInsets;
    Rect rect = textureRect;
    if (isZero(rect) && _scale9Image->getTexture() != nullptr) {
        const Size size = _scale9Image->getTexture()->getContentSize();
        rect = Rect(0.0f, 0.0f, size.width, size.height);
    }
    Size untrimmed = originalSize;
    if (untrimmed.width == 0.0f && untrimmed.height == 0.0f) {
        untrimmed = rect.size;
    }
    _spriteRect = rect;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = untrimmed;
    _preferredSize = untrimmed;
    _capInsetsInternal = capInsets;

    if (_scale9Enabled) {
        createSlicedSprites();
    }
    // Must follow the slicing, so that the new slices also receive the blend function and the
    // shader of the current state.
    updateBlendFunc();
    setState(_brightState);

    Size content = untrimmed;
    // A 9-patch has a one-pixel marker border on each side that is not part of the picture: a 34 x
    // 34 image gives a content size of 32 x 32.
    if (_isPatch9) {
        content = Size(std::max(0.0f, untrimmed.width - 2.0f), std::max(0.0f, untrimmed.height - 2.0f));
    }
    setContentSize(content);

    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

// Works in three spaces: the insets divide the untrimmed frame, the slices are clipped to the
// pixels left after trimming, and the result is moved into the texture. Along the way it records
// the corner and centre sizes and the centre offset for updatePositions.
void Scale9Sprite::createSlicedSprites() {
    const float w = _originalSize.width;
    const float h = _originalSize.height;
    const Rect& r = _spriteRect;
    if (isZero(_capInsetsInternal)) {
        // Without insets the frame is cut into equal thirds: 90 x 60 gives columns 30 wide and
        // rows 20 high.
        _capInsetsInternal = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    }
    const Rect c = _capInsetsInternal;

    // Where the trimmed picture lies in the untrimmed frame (origin top left, y down). The trim offset
    // is y-up (as sprites read it), so the top margin is half the trimmed height less the offset.
    const float trimLeft = std::floor(_offset.x + (w - r.size.width) / 2.0f);
    const float trimTop = std::floor((h - r.size.height) / 2.0f - _offset.y);
    const float trimBottom = h - r.size.height - trimTop;
    // The untrimmed frame as it would lie in the texture, reaching past the packed pixels by the
    // margins. Turned a quarter clockwise, the frame's bottom faces left and its left side faces
    // up, hence those two margins. Width and height stay upright.
    const Rect original = _spriteFrameRotated ? Rect(r.origin.x - trimBottom, r.origin.y - trimLeft, w, h)
                                              : Rect(r.origin.x - trimLeft, r.origin.y - trimTop, w, h);

    const float leftWidth = c.origin.x;
    const float centerWidth = c.size.width;
    const float rightWidth = w - (c.origin.x + c.size.width);
    const float topHeight = c.origin.y;
    const float centerHeight = c.size.height;
    const float bottomHeight = h - (c.origin.y + c.size.height);
    const float columns[3] = {0.0f, leftWidth, leftWidth + centerWidth};
    const float widths[3] = {leftWidth, centerWidth, rightWidth};
    const float rows[3] = {0.0f, topHeight, topHeight + centerHeight};
    const float heights[3] = {topHeight, centerHeight, bottomHeight};
    // [row][column], row 0 the top.
    Rect slices[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            slices[row][column] = Rect(columns[column], rows[row], widths[column], heights[row]);
        }
    }
    // Copies, not references: the clipping below overwrites the slices, while the layout needs the
    // untrimmed bounds.
    const Rect topLeftBounds = slices[0][0];
    const Rect centerBounds = slices[1][1];
    const Rect bottomRightBounds = slices[2][2];
    const Rect trimmed(trimLeft, trimTop, r.size.width, r.size.height);
    if (c.origin.x + c.size.width <= w || c.origin.y + c.size.height <= h) {
        for (auto& row : slices) {
            for (Rect& slice : row) {
                // A slice that lies wholly in a trimmed margin ends up with no width or height and
                // gets no sprite. With a left margin of 15, a left column from 0 to 10 clips to
                // width 0.
                slice = intersectRect(slice, trimmed);
            }
        }
    }
    const Rect centerInFrame = slices[1][1];

    // Into the texture: a rotated frame lies turned a quarter clockwise, so frame (x, y) is texture
    // (X - y, Y + x) with X the untrimmed rectangle's right edge.
    auto toTexture = [&](const Rect& s) {
        // Example: with the untrimmed rectangle at (100, 50) and h = 40, the right edge X is 140.
        // A 20 x 8 slice at (10, 5) then goes to x = 140 - 5 - 8 = 127 and y = 50 + 10 = 60, its
        // size still upright.
        if (_spriteFrameRotated) {
            const float X = original.origin.x + h;
            const float Y = original.origin.y;
            return Rect(X - s.origin.y - s.size.height, Y + s.origin.x, s.size.width, s.size.height);
        }
        return Rect(original.origin.x + s.origin.x, original.origin.y + s.origin.y, s.size.width,
                    s.size.height);
    };
    Rect texture[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            texture[row][column] = toTexture(slices[row][column]);
        }
    }

    _topLeftSize = topLeftBounds.size;
    _centerSize = centerBounds.size;
    _bottomRightSize = bottomRightBounds.size;
    if (_isPatch9) {
        // The marker border touches only the outer sides, so each of the two corners loses one
        // pixel in width and one in height; the centre size is unaffected.
        _topLeftSize = Size(_topLeftSize.width - 1.0f, _topLeftSize.height - 1.0f);
        _bottomRightSize = Size(_bottomRightSize.width - 1.0f, _bottomRightSize.height - 1.0f);
    }
    // The centre of the trimmed centre against the untrimmed one, y up.
    _centerOffset.x = (centerInFrame.getMidX()) - (centerBounds.getMidX());
    _centerOffset.y = (centerBounds.getMidY()) - (centerInFrame.getMidY());

    if (_isPatch9) {
        // Skip the one-pixel marker border around the picture.
        struct Skip {
            int row, column;
            float dx, dy, dw, dh;     // upright
            float rdx, rdy, rdw, rdh; // rotated
        };
        // One entry for each slice but the centre, which touches no border. The size shrinks on
        // the outer sides, and the origin moves only when such a side lies left or up in the
        // texture. An upright top-left slice (0, 0, 11, 11) becomes (1, 1, 10, 10); for a rotated
        // one only y moves.
        static constexpr Skip kSkips[] = {
            {0, 0, 1, 1, -1, -1, 0, 1, -1, -1}, {0, 1, 0, 1, 0, -1, 0, 0, 0, -1},
            {0, 2, 0, 1, -1, -1, 0, 0, -1, -1}, {1, 0, 1, 0, -1, 0, 0, 1, -1, 0},
            {1, 2, 0, 0, -1, 0, 0, 0, -1, 0},   {2, 0, 1, 0, -1, -1, 1, 1, -1, -1},
            {2, 1, 0, 0, 0, -1, 1, 0, 0, -1},   {2, 2, 0, 0, -1, -1, 1, 0, -1, -1},
        };
        for (const Skip& skip : kSkips) {
            Rect& t = texture[skip.row][skip.column];
            if (_spriteFrameRotated) {
                t = Rect(t.origin.x + skip.rdx, t.origin.y + skip.rdy, t.size.width + skip.rdw,
                         t.size.height + skip.rdh);
            } else {
                t = Rect(t.origin.x + skip.dx, t.origin.y + skip.dy, t.size.width + skip.dw,
                         t.size.height + skip.dh);
            }
        }
    }

    Texture2D* sheet = _scale9Image->getTexture();
    struct Made {
        int row, column;
        Sprite** slot;
    };
    // Also the drawing order among slices of equal z: the centre first, then the edges, then the
    // corners on top.
    const Made order[] = {{1, 1, &_centerSprite},   {0, 1, &_topSprite},        {2, 1, &_bottomSprite},
                          {1, 0, &_leftSprite},     {1, 2, &_rightSprite},      {0, 0, &_topLeftSprite},
                          {0, 2, &_topRightSprite}, {2, 0, &_bottomLeftSprite}, {2, 2, &_bottomRightSprite}};
    for (const Made& made : order) {
        const Rect& t = texture[made.row][made.column];
        if (t.size.width <= 0.0f || t.size.height <= 0.0f) {
            continue;
        }
        Sprite* slice = Sprite::createWithTextureRect(sheet, t, _spriteFrameRotated);
        if (slice == nullptr) {
            continue;
        }
        // This reference belongs to the named slot and is released in cleanupSlicedSprites; the
        // list takes its own.
        slice->retain();
        *made.slot = slice;
        _protectedChildren.pushBack(slice);
        // Slices made while the node is on stage have missed its onEnter, so they get the call
        // here; otherwise the node's own onEnter reaches them.
        if (_running) {
            slice->onEnter();
        }
    }
    _reorderProtectedChildDirty = true;
    _positionsAreDirty = true;
}

// Places the slices in the content size, y up. With content 200 x 100, corners 20 x 20 and a
// centre of 40 x 40, the stretch is 160 x 60, the scales are 4 and 1.5, and the centre lies at
// (100, 50).
void Scale9Sprite::updatePositions() {
    const Size size = _contentSize;
    // A size below the two corners clamps the stretch to 0: edges and centre vanish rather than mirror.
    const float stretchWidth = std::max(0.0f, size.width - _topLeftSize.width - _bottomRightSize.width);
    const float stretchHeight = std::max(0.0f, size.height - _topLeftSize.height - _bottomRightSize.height);
    const float horizontalScale = sliceScale(stretchWidth, _centerSize.width);
    const float verticalScale = sliceScale(stretchHeight, _centerSize.height);
    if (_centerSprite != nullptr) {
        _centerSprite->setScaleXY(horizontalScale, verticalScale);
    }
    const float l = _topLeftSize.width;
    const float b = _bottomRightSize.height;
    const float rw = _centerSize.width * horizontalScale;
    const float rh = _centerSize.height * verticalScale;
    const float centerX = l + rw / 2.0f + _centerOffset.x * horizontalScale;
    const float centerY = b + rh / 2.0f + _centerOffset.y * verticalScale;

    // Each slice is anchored on the side or corner that faces the centre, so the seams stay closed
    // even when trimming has made an outer slice smaller than its cell. Empty slots are skipped.
    auto place = [](Sprite* slice, float ax, float ay, float x, float y) {
        if (slice != nullptr) {
            slice->setAnchorPoint(Vec2(ax, ay));
            slice->setPositionXY(x, y);
        }
    };
    place(_bottomLeftSprite, 1.0f, 1.0f, l, b);
    place(_bottomRightSprite, 0.0f, 1.0f, l + rw, b);
    place(_topLeftSprite, 1.0f, 0.0f, l, b + rh);
    place(_topRightSprite, 0.0f, 0.0f, l + rw, b + rh);
    place(_leftSprite, 1.0f, 0.5f, l, centerY);
    place(_rightSprite, 0.0f, 0.5f, l + rw, centerY);
    place(_topSprite, 0.5f, 0.0f, centerX, b + rh);
    place(_bottomSprite, 0.5f, 1.0f, centerX, b);
    place(_centerSprite, 0.5f, 0.5f, centerX, centerY);
    // Side edges stretch only in height, and the top and bottom ones below only in width; the
    // corners are not scaled at all.
    for (Sprite* edge : {_leftSprite, _rightSprite}) {
        if (edge != nullptr) {
            edge->setScaleY(verticalScale);
        }
    }
    for (Sprite* edge : {_topSprite, _bottomSprite}) {
        if (edge != nullptr) {
            edge->setScaleX(horizontalScale);
        }
    }
}

void Scale9Sprite::adjustNoScale9ImagePosition() {
    if (_scale9Image != nullptr) {
        const Vec2& anchor = _scale9Image->getAnchorPoint();
        // Puts the image's anchor at the same fraction of the content size: with content 100 x 50
        // and a centred anchor it goes to (50, 25).
        _scale9Image->setPositionXY(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    }
}

// Called from visit, so several size or inset changes between two frames cost a single layout.
void Scale9Sprite::prepareSlicesForVisit() {
    if (_positionsAreDirty) {
        updatePositions();
        adjustNoScale9ImagePosition();
        _positionsAreDirty = false;
    }
    if (_reorderProtectedChildDirty) {
        // The sort must be stable: slices of equal z have to keep the drawing order
        // createSlicedSprites gave them.
        std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(),
                         [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
        _reorderProtectedChildDirty = false;
    }
}

// --- Settings --------------------------------------------------------------------------------------------

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    TS_FAIL_IF(frame == nullptr, , "scale9sprite: setSpriteFrame with a null frame");
    Sprite* sprite = Sprite::createWithTexture(frame->getTexture());
    updateWithSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(),
                     frame->getOriginalSize(), capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    // The right and bottom insets are what the left or top inset and the centre leave of the
    // untrimmed size: 100 wide with left 10 and centre 70 gives right 20.
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // Rebuilding sets the content size back to that of the picture, so the current size is saved
    // here and restored at the end.
    const Size content = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
    setContentSize(content);
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    _preferredSize = size;
}

// Switching off drops the slices, and visit then draws the whole image. Switching on cuts them
// again from the stored geometry; without an image only the flag changes, and the slices follow
// once a picture is set.
void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) {
        return;
    }
    _scale9Enabled = enabled;
    cleanupSlicedSprites();
    _protectedChildren.clear();
    markTransformDirty();
    if (_scale9Enabled && _scale9Image != nullptr) {
        updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, _capInsets);
    }
    _positionsAreDirty = true;
}

// The state is remembered because updateWithSprite applies it again to newly cut slices. The whole
// image gets the shader too, so it matches when slicing is switched off.
void Scale9Sprite::setState(State state) {
    GLProgramState* programState =
        state == State::GRAY
            ? GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNameUIGrayScale)
            : GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
    if (_scale9Image != nullptr) {
        _scale9Image->setGLProgramState(programState);
    }
    if (_scale9Enabled) {
        for (Sprite* slice : _protectedChildren) {
            slice->setGLProgramState(programState);
        }
    }
    _brightState = state;
}

// With premultiplied alpha the colour channels already contain the alpha, so a change of opacity
// has to scale RGB as well; the blend function and that flag must therefore change together.
void Scale9Sprite::updateBlendFuncForTexture(Texture2D* texture) {
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void Scale9Sprite::updateBlendFunc() {
    if (_scale9Image != nullptr) {
        _scale9Image->setBlendFunc(_blendFunc);
    }
    for (Sprite* slice : {_topLeftSprite, _topSprite, _topRightSprite, _leftSprite, _centerSprite,
                          _rightSprite, _bottomLeftSprite, _bottomSprite, _bottomRightSprite}) {
        if (slice != nullptr) {
            slice->setBlendFunc(_blendFunc);
        }
    }
}

// --- Mirroring and scale ---------------------------------------------------------------------------------

void Scale9Sprite::setFlippedX(bool flippedX) {
    // Read before the flag changes, since getScaleX hides the sign by the current flag. With scale
    // 2, flipping stores -2 in Node while getScaleX still returns 2; setting the same flag again
    // changes nothing.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Scale9Sprite::setScaleX(float scaleX) {
    Node::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Scale9Sprite::getScaleX() const {
    return _flippedX ? -Node::getScaleX() : Node::getScaleX();
}

void Scale9Sprite::setScaleY(float scaleY) {
    Node::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Scale9Sprite::getScaleY() const {
    return _flippedY ? -Node::getScaleY() : Node::getScaleY();
}

void Scale9Sprite::setScale(float scale) {
    // Goes through this class's own setters so that a flipped axis keeps its negative sign; z has
    // no flip and goes straight to Node.
    setScaleX(scale);
    setScaleY(scale);
    Node::setScaleZ(scale);
}

float Scale9Sprite::getScale() const {
    return getScaleX();
}

void Scale9Sprite::setScaleXY(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// --- Node ------------------------------------------------------------------------------------------------

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    // Unsliced, the image stands in for the node, so it shares the anchor and must be positioned
    // again. Slices have fixed anchors and need neither.
    if (!_scale9Enabled && _scale9Image != nullptr) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
    }
}

void Scale9Sprite::setContentSize(const Size& contentSize) {
    Node::setContentSize(contentSize);
    _positionsAreDirty = true;
}

void Scale9Sprite::onEnter() {
    Node::onEnter();
    // Node's own call does not cover the slices, so this hook and the four after it forward to
    // them, after the node itself. The loop runs over a copy, so a handler that rebuilds the
    // slices cannot disturb it.
    for (Sprite* slice : RefVector<Sprite*>(_protectedChildren)) {
        slice->onEnter();
    }
}

void Scale9Sprite::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (Sprite* slice : RefVector<Sprite*>(_protectedChildren)) {
        slice->onEnterTransitionDidFinish();
    }
}

void Scale9Sprite::onExit() {
    Node::onExit();
    for (Sprite* slice : RefVector<Sprite*>(_protectedChildren)) {
        slice->onExit();
    }
}

void Scale9Sprite::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (Sprite* slice : RefVector<Sprite*>(_protectedChildren)) {
        slice->onExitTransitionDidStart();
    }
}

void Scale9Sprite::cleanup() {
    Node::cleanup();
    for (Sprite* slice : RefVector<Sprite*>(_protectedChildren)) {
        slice->cleanup();
    }
}

// Draws from back to front: children with negative z, slices or image with negative z, the node
// itself, the remaining slices or image, then the other children. Returning early for a hidden
// node comes before the matrix push, so push and pop stay paired.
void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    // Both lists must be in z order before the loops: each first loop stops at the first z that is
    // not negative, and its index carries over to the later loop. Children with z -1, 0 and 2
    // split into one before and two after.
    sortAllChildren();
    prepareSlicesForVisit();

    size_t child = 0;
    for (; child < _children.size() && _children.at(child)->getLocalZOrder() < 0; ++child) {
        _children.at(child)->visit(renderer, _modelViewTransform, flags);
    }
    size_t slice = 0;
    if (_scale9Enabled) {
        for (; slice < _protectedChildren.size() && _protectedChildren.at(slice)->getLocalZOrder() < 0;
             ++slice) {
            _protectedChildren.at(slice)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() < 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    if (_scale9Enabled) {
        for (; slice < _protectedChildren.size(); ++slice) {
            _protectedChildren.at(slice)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() >= 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }
    for (; child < _children.size(); ++child) {
        _children.at(child)->visit(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(MatrixStackType::ModelView);
}

// --- Colour and opacity
// --------------------------------------------------------------------------------------

void Scale9Sprite::updateDisplayedColor(const ColorRGB& parentColor) {
    _displayedColor.r = uint8_t(unsigned(_realColor.r) * parentColor.r / 255u);
    _displayedColor.g = uint8_t(unsigned(_realColor.g) * parentColor.g / 255u);
    _displayedColor.b = uint8_t(unsigned(_realColor.b) * parentColor.b / 255u);
    updateColor();
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedColor(_displayedColor);
    }
    for (Sprite* slice : _protectedChildren) {
        slice->updateDisplayedColor(_displayedColor);
    }
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = uint8_t(unsigned(_realOpacity) * parentOpacity / 255u);
    updateColor();
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    }
    for (Sprite* slice : _protectedChildren) {
        slice->updateDisplayedOpacity(_displayedOpacity);
    }
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Scale9Sprite::disableCascadeColor() {
    // White is the neutral factor in updateDisplayedColor, so each receiver goes back to its own
    // colour.
    const ColorRGB white{255, 255, 255};
    for (Node* child : _children) {
        child->updateDisplayedColor(white);
    }
    for (Sprite* slice : _protectedChildren) {
        slice->updateDisplayedColor(white);
    }
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedColor(white);
    }
}

void Scale9Sprite::disableCascadeOpacity() {
    // Leaves the parent's share out of the node's own opacity; 255 does the same for the children
    // and slices below.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
    for (Sprite* slice : _protectedChildren) {
        slice->updateDisplayedOpacity(255);
    }
}

void Scale9Sprite::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // Image and slices need the mask set separately, since Node handles only the ordinary
    // children; otherwise a camera that sees the node could miss its picture.
    if (_scale9Image != nullptr) {
        _scale9Image->setCameraMask(mask, applyChildren);
    }
    for (Sprite* slice : _protectedChildren) {
        slice->setCameraMask(mask, true);
    }
}

} // namespace tessel::ui
