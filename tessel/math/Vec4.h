// The 4D vector of homogeneous coordinates, also used as a float colour (r, g, b, a).
// Conventions: math/MathBase.h.
#pragma once

#include "math/MathBase.h"

namespace tessel {

/// Four floats x, y, z, w. A plain value.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    constexpr void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    /// Component-wise, in place.
    constexpr void add(const Vec4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
    }
    /// Component-wise, in place.
    constexpr void subtract(const Vec4& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
    }
    /// Every component times the factor, in place.
    constexpr void scale(float factor) {
        x *= factor;
        y *= factor;
        z *= factor;
        w *= factor;
    }

    /// For each component: raised to min's if below it, then lowered to max's if above it, so with
    /// min above max the component ends as max's.
    void clamp(const Vec4& min, const Vec4& max);

    constexpr float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    constexpr Vec4 operator+(const Vec4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr Vec4 operator-(const Vec4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vec4& operator+=(const Vec4& v) {
        add(v);
        return *this;
    }
    constexpr Vec4& operator-=(const Vec4& v) {
        subtract(v);
        return *this;
    }
    constexpr Vec4& operator*=(float s) {
        scale(s);
        return *this;
    }
    /// Exact comparison.
    constexpr bool operator==(const Vec4&) const = default;

    static const Vec4 ZERO; ///< (0, 0, 0, 0)
    static const Vec4 ONE;  ///< (1, 1, 1, 1)
};

constexpr Vec4 operator*(float s, const Vec4& v) {
    return v * s;
}

inline constexpr Vec4 Vec4::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vec4 Vec4::ONE{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace tessel
