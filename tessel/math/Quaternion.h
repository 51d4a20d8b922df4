// The rotation type of nodes and 3D models. Conventions: angles in radians; the product q1 q2 applied to
// a vector rotates by q2 first, like Mat4 products. See math/MathBase.h.
#pragma once

#include "math/MathBase.h"

namespace tessel {

struct Mat4;
struct Vec3;

/// x, y, z (the vector part) and w (the scalar part). The identity is (0, 0, 0, 1). A plain value.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    /// The identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    /// As createFromAxisAngle.
    Quaternion(const Vec3& axis, float angleRadians);

    constexpr void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    /// The process-wide identity, made on first use.
    static const Quaternion& identity();

    /// True when all four components are exactly 0.
    bool isZero() const;
    /// True when the components are exactly (0, 0, 0, 1).
    bool isIdentity() const;

    /// *out = (axis sin(angle / 2), cos(angle / 2)) with a normalised copy of the axis (a zero axis
    /// stays zero).
    static void createFromAxisAngle(const Vec3& axis, float angleRadians, Quaternion* out);
    /// The rotation of the matrix, as Mat4::getRotation (*out is left as it is when that fails).
    static void createFromRotationMatrix(const Mat4& m, Quaternion* out);

    /// Inverts in place. A unit quaternion becomes its conjugate; one whose squared length is below
    /// kMathEpsilon is left unchanged and false is returned.
    bool inverse();
    /// An inverted copy; a near-zero quaternion comes back unchanged.
    Quaternion getInversed() const;
    /// Negates x, y and z in place.
    void conjugate();

    /// Scales to unit length in place, unless the squared length is exactly 1 or the length is below
    /// kMathEpsilon.
    void normalize();
    Quaternion getNormalized() const;

    /// this = this q (the Hamilton product, q on the right).
    void multiply(const Quaternion& q);
    /// *out = q1 q2. out may be q1 or q2.
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* out);
    /// this q as a new quaternion.
    Quaternion operator*(const Quaternion& q) const;
    Quaternion& operator*=(const Quaternion& q);

    /// q1 at t = 0, q2 at t = 1, else q1 (1 - t) + q2 t component by component, not normalised.
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* out);

    /// Spherical interpolation along the shorter arc: q1 at t = 0, q2 at t = 1, q1 when the two are
    /// equal. A fast approximation without trigonometry, division or square root: for unit inputs it
    /// stays within about 1e-5 of the exact arc, and it corrects small length errors of its inputs.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* out);

    /// Exact comparison.
    constexpr bool operator==(const Quaternion&) const = default;

    static const Quaternion ZERO; ///< (0, 0, 0, 0)
};

inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace tessel
