// A width and a height in points. Conventions: math/MathBase.h.
#pragma once

#include "math/MathBase.h"

namespace tessel {

struct Vec2;

/// Width and height as floats, in points. Negative values are stored as given. A plain value.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    /// width = point.x, height = point.y.
    explicit Size(const Vec2& point);

    constexpr void setSize(float w, float h) {
        width = w;
        height = h;
    }

    /// True when both the widths and the heights differ by less than FLT_EPSILON. The test is absolute,
    /// so two large sizes a last bit apart compare unequal.
    bool equals(const Size& other) const;

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float a) const { return {width * a, height * a}; }
    /// Division by zero follows IEEE float rules.
    constexpr Size operator/(float a) const { return {width / a, height / a}; }

    static const Size ZERO; ///< (0, 0)
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};

} // namespace tessel
