// The thin indicator a scroll view shows along its right edge (vertical) or bottom edge (horizontal): its
// length tells how much of the container is visible, its place where the visible part lies; it shrinks
// while the container is pulled out of bounds and fades out a moment after scrolling stops.
#pragma once

#include <cstdint>

#include "2d/ProtectedNode.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "ui/ScrollView.h"

namespace tessel {
class Sprite;
}

namespace tessel::ui {

class ScrollViewBar : public ProtectedNode {
public:
    /// The colour every bar takes at init.
    static const ColorRGB kDefaultColor;

    /// A bar following the view's container (the view is not retained: it owns the bar), or null when
    /// its images cannot be made. `direction` is VERTICAL or HORIZONTAL.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    /// Follows the container after a move; `outOfBoundaryAmount` is the view's current overshoot.
    void onScrolled(const Vec2& outOfBoundaryAmount);
    void onTouchBegan();
    void onTouchEnded();

    /// (margin from the view's edge, margin at both ends of the track) for a vertical bar, the pair the
    /// other way round for a horizontal one.
    void setPositionFromCorner(const Vec2& offsets);
    Vec2 getPositionFromCorner() const;
    /// The bar's thickness in points (the images are 12 wide).
    void setWidth(float width);
    float getWidth() const;
    /// Shows the bar at its stored opacity at once.
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }
    /// Stores the opacity shown while the bar is visible; the drawn opacity follows at the next scroll.
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }

    void onEnter() override;
    void update(float dt) override;
    bool init() override;

    Sprite* getBody() const { return _body; }
    Sprite* getUpperHalfCircle() const { return _upperHalfCircle; }

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    /// A sprite of the whole image in the base64 PNG text, with nearest filtering; null when it does not
    /// decode (logged).
    static Sprite* createSpriteFromBase64(const char* base64Text);
    void setLength(float length);
    /// The drawn opacity, through the node's own setter.
    void setDisplayedBarOpacity(uint8_t opacity);

    ScrollView* _parent;
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace tessel::ui
