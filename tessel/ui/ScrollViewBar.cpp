/*
 * Draws a scroll bar from three sprites: a stretched body between two half-circle caps, the lower
 * one a flipped copy of the upper. create() must finish init() before the other methods run, since
 * they use the sprites unchecked. Scroll reports enter through onScrolled(), which derives length
 * and position from the view and its inner container, and refills the auto-hide countdown.
 * update() drains that countdown each frame and fades the bar, while the touch methods hold the
 * countdown still during a drag.
 */
#include "ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/Sprite.h"
#include "base/Base64.h"
#include "base/Log.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "ui/ScrollViewBarImages.h"

namespace tessel::ui {

namespace {
// Grows the bar's length denominator per point of overshoot, so the bar shrinks fast when pulled.
constexpr float kOvershootShrinkFactor = 20.0f;
} // namespace

const ColorRGB ScrollViewBar::kDefaultColor{52, 65, 87};

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parent(parent), _direction(direction) {
    // Colour and opacity are set on the bar node alone; cascading carries both down to the cap and
    // body sprites.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar != nullptr && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

// Returns null if decoding, image loading or texture creation fails, and init() then fails too.
// The image and the decoded bytes are released on every path, because only the texture is needed
// afterwards.
Sprite* ScrollViewBar::createSpriteFromBase64(const char* base64Text) {
    unsigned char* decoded = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64Text),
                                         unsigned(std::strlen(base64Text)), &decoded);
    auto* image = new (std::nothrow) Image();
    const bool imageOk = image != nullptr && length > 0 && image->initWithImageData(decoded, length);
    std::free(decoded);
    Texture2D* texture = nullptr;
    if (imageOk) {
        texture = new (std::nothrow) Texture2D();
        if (texture != nullptr && !texture->initWithImage(image)) {
            texture->release();
            texture = nullptr;
        }
    }
    if (image != nullptr) {
        image->release();
    }
    if (texture == nullptr) {
        log("scroll bar: the built-in bar image does not decode (%d bytes)", length);
        return nullptr;
    }
    // Samples without smoothing, so stretching the small image doesn't blur its edges.
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    return sprite;
}

bool ScrollViewBar::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    _upperHalfCircle = createSpriteFromBase64(kScrollBarCapPngBase64);
    _body = createSpriteFromBase64(kScrollBarBodyPngBase64);
    if (_upperHalfCircle == nullptr || _body == nullptr) {
        return false;
    }
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    // Shares the upper cap's texture and rectangle, so the image is decoded only once.
    _lowerHalfCircle =
        Sprite::createWithTextureRect(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                      _upperHalfCircle->isTextureRectRotated());
    if (_lowerHalfCircle == nullptr) {
        return false;
    }
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kDefaultColor);
    // The parts are stacked upright for either direction; a quarter turn lays the length along x.
    if (_direction == ScrollView::Direction::HORIZONTAL) {
        setRotation(90.0f);
    }
    // With auto-hide on, the bar stays invisible until the first onScrolled().
    if (_autoHideEnabled) {
        setDisplayedBarOpacity(0);
    }
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::setDisplayedBarOpacity(uint8_t opacity) {
    ProtectedNode::setOpacity(opacity);
}

// Only stores the margins; the bar moves at the next onScrolled(). For a vertical bar x is the
// distance from the view's right edge and y the gap kept at both ends; a horizontal bar swaps the
// two roles.
void ScrollViewBar::setPositionFromCorner(const Vec2& offsets) {
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = offsets.x;
        _marginForLength = offsets.y;
    } else {
        _marginForLength = offsets.x;
        _marginFromBoundary = offsets.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL) {
        return Vec2(_marginFromBoundary, _marginForLength);
    }
    return Vec2(_marginForLength, _marginFromBoundary);
}

// The factor comes from the unscaled body width, so repeated calls don't compound. The lower cap
// takes the negative factor to stay flipped; a positive one would turn it up over the body.
void ScrollViewBar::setWidth(float width) {
    const float bodyWidth = _body->getContentSize().width;
    if (bodyWidth <= 0.0f) {
        return;
    }
    const float factor = width / bodyWidth;
    _body->setScaleX(factor);
    _upperHalfCircle->setScale(factor);
    _lowerHalfCircle->setScale(-factor);
}

float ScrollViewBar::getWidth() const {
    return _body->getBoundingBox().size.width;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
    _autoHideEnabled = enabled;
    setDisplayedBarOpacity(_opacity);
}

void ScrollViewBar::onTouchBegan() {
    if (_autoHideEnabled) {
        _touching = true;
    }
}

// Restarts the countdown only if it is still running, so a tap that scrolls nothing doesn't bring
// back a bar that has already faded out.
void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled) {
        return;
    }
    _touching = false;
    if (_autoHideRemainingTime > 0.0f) {
        _autoHideRemainingTime = _autoHideTime;
    }
}

void ScrollViewBar::update(float dt) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) {
        return;
    }
    _autoHideRemainingTime -= dt;
    // Opacity falls in step with the time left: with _autoHideTime 0.2, 0.1 left and _opacity 200,
    // the bar shows at 100. Clamping at 0 makes the last step fully transparent, and the check
    // above then ends the work.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(_autoHideRemainingTime, 0.0f);
        const float fraction = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        setDisplayedBarOpacity(uint8_t(float(_opacity) * fraction));
    }
}

// The body is anchored at its bottom, so it grows upward and only the upper cap has to move.
void ScrollViewBar::setLength(float length) {
    const float bodyTextureHeight = _body->getTextureRect().size.height;
    if (bodyTextureHeight > 0.0f) {
        _body->setScaleY(length / bodyTextureHeight);
    }
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundaryAmount) {
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        setDisplayedBarOpacity(_opacity);
    }
    const Layout* inner = _parent->getInnerContainer();
    float containerMeasure = 0.0f;
    float viewMeasure = 0.0f;
    float overshoot = 0.0f;
    float containerPosition = 0.0f;
    if (_direction == ScrollView::Direction::HORIZONTAL) {
        containerMeasure = inner->getContentSize().width;
        viewMeasure = _parent->getContentSize().width;
        overshoot = outOfBoundaryAmount.x;
        containerPosition = -inner->getPositionX();
    } else if (_direction == ScrollView::Direction::VERTICAL) {
        containerMeasure = inner->getContentSize().height;
        viewMeasure = _parent->getContentSize().height;
        overshoot = outOfBoundaryAmount.y;
        containerPosition = -inner->getPositionY();
    }

    // A view or container of no size gives a bar of no length rather than a division by zero.
    float lengthDenominator = containerMeasure;
    if (overshoot != 0.0f) {
        lengthDenominator += kOvershootShrinkFactor * std::fabs(overshoot);
    }
    // The bar takes the share of its track that the view takes of the container. View 200,
    // container 1000 and margin 20 give 160 * 200 / 1000 = 32; an overshoot of 50 doubles the
    // denominator to 2000 and halves the bar to 16.
    const float length = lengthDenominator > 0.0f ? std::fabs(viewMeasure - 2.0f * _marginForLength) *
                                                        viewMeasure / lengthDenominator
                                                  : 0.0f;

    float travelDenominator = containerMeasure - viewMeasure;
    if (overshoot != 0.0f) {
        travelDenominator += std::fabs(overshoot);
    }
    float ratio = 0.0f;
    // A container exactly as large as the view has no travel, so the ratio stays 0. The clamp
    // keeps the bar on its track when the container is pulled past an edge.
    if (travelDenominator != 0.0f) {
        ratio = std::clamp(containerPosition / travelDenominator, 0.0f, 1.0f);
    }
    // Continuing the example without overshoot, a container at -400 gives 400 / 800 = 0.5, so the
    // bar starts at (200 - 32 - 40) * 0.5 + 20 = 84. For a vertical bar ratio 0 is the bottom of
    // the content and 1 the top.
    const float along = (viewMeasure - length - 2.0f * _marginForLength) * ratio + _marginForLength;

    Vec2 point;
    if (_direction == ScrollView::Direction::VERTICAL) {
        point = Vec2(_parent->getContentSize().width - _marginFromBoundary, along);
    } else if (_direction == ScrollView::Direction::HORIZONTAL) {
        point = Vec2(along, _marginFromBoundary);
    }
    setLength(length);
    setPositionVec(point);
}

} // namespace tessel::ui
