// An axis-aligned rectangle in points: origin (bottom-left, y up) and size. Conventions: math/MathBase.h.
#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

/// Origin then size. Negative sizes are stored as given and not normalised: min and max then follow
/// the stored values (getMaxX is below getMinX for a negative width). A plain value.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    /// Origins equal by Vec2::equals and sizes by Size::equals (each value within FLT_EPSILON).
    bool equals(const Rect& other) const;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2.0f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2.0f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    /// True when minX <= x <= maxX and minY <= y <= maxY: all four edges belong to the rectangle.
    bool containsPoint(const Vec2& point) const;

    /// False only when one rectangle lies wholly beside, above or below the other; rectangles that touch
    /// along an edge or at a corner intersect.
    bool intersectsRect(const Rect& other) const;

    /// The smallest rectangle holding both (of rectangles with non-negative sizes).
    Rect unionWithRect(const Rect& other) const;

    static const Rect ZERO; ///< (0, 0, 0, 0)
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace tessel
