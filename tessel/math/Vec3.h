// The 3D vector of matrices, cameras, meshes and particles. Conventions: math/MathBase.h.
#pragma once

#include "math/MathBase.h"

namespace tessel {

/// A 3D point or direction of three floats. A plain value.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    constexpr void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }

    /// a . b.
    static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// this . other.
    constexpr float dot(const Vec3& other) const { return dot(*this, other); }

    /// *out = a x b (right-handed). out may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* out);
    /// this = this x other.
    void cross(const Vec3& other);

    /// *out = a - b. out may be a or b.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* out);
    /// *out = a + b. out may be a or b.
    static void add(const Vec3& a, const Vec3& b, Vec3* out);

    float length() const;
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    /// The Euclidean distance to the other point.
    float distance(const Vec3& other) const;
    constexpr float distanceSquared(const Vec3& other) const {
        const float dx = other.x - x;
        const float dy = other.y - y;
        const float dz = other.z - z;
        return dx * dx + dy * dy + dz * dz;
    }

    /// Scales to unit length in place. A vector whose squared length is exactly 1 is not touched, and
    /// one shorter than kMathTinyLength is left as it is (a zero vector stays zero).
    void normalize();
    /// A normalised copy, with the rules of normalize.
    Vec3 getNormalized() const;

    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    /// Division by zero follows IEEE float rules.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    /// Exact comparison.
    constexpr bool operator==(const Vec3&) const = default;

    static const Vec3 ZERO;   ///< (0, 0, 0)
    static const Vec3 ONE;    ///< (1, 1, 1)
    static const Vec3 UNIT_X; ///< (1, 0, 0)
    static const Vec3 UNIT_Y; ///< (0, 1, 0)
    static const Vec3 UNIT_Z; ///< (0, 0, 1)
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}

// Constant-initialised, so other files may use them in their own static initialisers.
inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Z{0.0f, 0.0f, 1.0f};

} // namespace tessel
