// The 2D point and offset type. Conventions (math/MathBase.h): radians, counter-clockwise, y up.
#pragma once

#include "math/MathBase.h"

namespace tessel {

/// A 2D point or offset of two floats. A plain value.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr void set(float xx, float yy) {
        x = xx;
        y = yy;
    }

    /// sqrt(x^2 + y^2).
    float length() const;
    /// x^2 + y^2: compare lengths without the square root.
    constexpr float lengthSquared() const { return x * x + y * y; }

    /// The Euclidean distance to the other point.
    float distance(const Vec2& other) const;
    constexpr float distanceSquared(const Vec2& other) const {
        const float dx = other.x - x;
        const float dy = other.y - y;
        return dx * dx + dy * dy;
    }

    constexpr float dot(const Vec2& other) const { return x * other.x + y * other.y; }
    /// The z component of the 3D cross product (x, y, 0) x (other.x, other.y, 0).
    constexpr float cross(const Vec2& other) const { return x * other.y - y * other.x; }

    /// Scales to unit length in place. A vector whose squared length is exactly 1 is not touched, and
    /// one shorter than kMathTinyLength is left as it is (a zero vector stays zero).
    void normalize();
    /// A normalised copy, with the rules of normalize.
    Vec2 getNormalized() const;

    /// True when each coordinate differs from the other's by less than FLT_EPSILON (absolute).
    bool equals(const Vec2& other) const;

    /// The signed angle in radians from this vector to the other, counter-clockwise positive, in
    /// [-pi, pi]. Angles smaller than FLT_EPSILON in magnitude are returned as exactly 0.
    float getAngle(const Vec2& other) const;

    /// This point rotated about the pivot by angleRadians, counter-clockwise.
    Vec2 rotateByAngle(const Vec2& pivot, float angleRadians) const;

    /// Whether the line through a and b meets the line through c and d. False when a equals b or c
    /// equals d (exactly) or the lines are parallel or overlap. On true, *outS (when not null) is the
    /// parameter of the hit along a->b (hit = a + s (b - a)) and *outT the one along c->d.
    static bool isLineIntersect(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d,
                                float* outS = nullptr, float* outT = nullptr);

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    /// Division by zero follows IEEE float rules.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    /// Exact comparison; use equals for the fuzzy one.
    constexpr bool operator==(const Vec2&) const = default;

    static const Vec2 ZERO;   ///< (0, 0)
    static const Vec2 ONE;    ///< (1, 1)
    static const Vec2 UNIT_X; ///< (1, 0)
    static const Vec2 UNIT_Y; ///< (0, 1)
};

constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

// Constant-initialised, so other files may use them in their own static initialisers.
inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
inline constexpr Vec2 Vec2::UNIT_X{1.0f, 0.0f};
inline constexpr Vec2 Vec2::UNIT_Y{0.0f, 1.0f};

} // namespace tessel
