// The 4 x 4 matrix of every transform in the engine.
// Conventions: column-major storage, m[12], m[13], m[14] hold the translation; vectors are columns
// multiplied on the right, so A * B applies B first; angles in radians except the perspective field of
// view (degrees); y up. See math/MathBase.h.
#pragma once

#include "math/MathBase.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace tessel {

struct Quaternion;

/// Sixteen floats in column-major order: m[0..3] is the first column, m[12..15] the fourth. A plain value;
/// m can be handed to GL as it is.
struct Mat4 {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    /// The identity.
    constexpr Mat4() = default;
    /// Copies sixteen floats in column-major order.
    explicit Mat4(const float* columnMajor);

    /// Copies all sixteen values.
    void set(const Mat4& other);
    /// Copies sixteen floats in column-major order.
    void set(const float* columnMajor);
    void setIdentity();
    void setZero();

    // Builders. Each writes the whole destination (createPerspective excepted, see there).

    /// The identity with m[12], m[13], m[14] = (x, y, z).
    static void createTranslation(float x, float y, float z, Mat4* out);
    static void createTranslation(const Vec3& translation, Mat4* out);
    /// The identity with m[0], m[5], m[10] = (x, y, z).
    static void createScale(float x, float y, float z, Mat4* out);
    static void createScale(const Vec3& scale, Mat4* out);
    /// The rotation of the quaternion, used as it is (a non-unit quaternion also scales).
    static void createRotation(const Quaternion& q, Mat4* out);
    /// The rotation by angleRadians about the axis. The axis is normalised unless its squared length is
    /// exactly 1 or its length is at most kMathEpsilon (then it is used as given).
    static void createRotation(const Vec3& axis, float angleRadians, Mat4* out);
    /// The view matrix of a camera at eye looking at target, with the given up direction.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* out);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* out);
    /// The GL perspective projection. When half the field of view is a multiple of pi/2 (within
    /// kMathEpsilon, as for 0 or 180 degrees) *out is left untouched: there is no such projection.
    static void createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNearPlane,
                                  float zFarPlane, Mat4* out);
    /// The GL orthographic projection of the box [left, right] x [bottom, top] x [-near, -far].
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Mat4* out);

    // Products. Each post-multiplies: the argument applies first.

    /// this = this * other.
    void multiply(const Mat4& other);
    /// *out = this * other; out may be this or &other.
    void multiply(const Mat4& other, Mat4* out) const;
    /// this * other as a new matrix.
    Mat4 operator*(const Mat4& other) const;
    /// this = this * other.
    Mat4& operator*=(const Mat4& other);

    /// this = this * rotation(q).
    void rotate(const Quaternion& q);
    /// *out = this * rotation(q).
    void rotate(const Quaternion& q, Mat4* out) const;
    /// this = this * scale(x, y, z).
    void scale(float x, float y, float z);
    void scale(const Vec3& s);
    /// this = this * translation(x, y, z).
    void translate(float x, float y, float z);
    void translate(const Vec3& t);

    /// Transposes in place.
    void transpose();
    Mat4 getTransposed() const;

    /// The full 4 x 4 determinant.
    float determinant() const;
    /// Inverts in place. Returns false and leaves the matrix unchanged when |determinant| is at most
    /// kMathTinyLength.
    bool inverse();
    /// An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const;

    // Transforming vectors. All multiply on the right: M v.

    /// *out = the first three components of M (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* out) const;
    /// *out = M (v, 0): a direction, translation ignored. out may be &v.
    void transformVector(const Vec3& v, Vec3* out) const;
    /// *v = M v, all four components.
    void transformVector(Vec4* v) const;
    /// *out = M v. out may be &v.
    void transformVector(const Vec4& v, Vec4* out) const;
    /// *point = M (point, 1), in place; the w of the result is dropped (no perspective divide).
    void transformPoint(Vec3* point) const;
    /// *out = M (point, 1). out may be &point.
    void transformPoint(const Vec3& point, Vec3* out) const;

    /// Splits the matrix into scale, rotation and translation (T R S); each output may be null. Returns
    /// false, with *rotation not written, when a rotation is asked for and a scale axis is shorter than
    /// kMathTinyLength. A negative determinant gives a negative z scale.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    /// decompose with only the rotation asked for.
    bool getRotation(Quaternion* rotation) const;
    /// The scale part of decompose.
    void getScale(Vec3* scale) const;
    /// (m[12], m[13], m[14]).
    void getTranslation(Vec3* translation) const;

    /// Exact comparison of the sixteen values.
    bool operator==(const Mat4&) const = default;

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

// Constant-initialised, so other files may use them in their own static initialisers.
inline constexpr Mat4 Mat4::IDENTITY{};
inline constexpr Mat4 Mat4::ZERO = [] {
    Mat4 zero;
    zero.m[0] = zero.m[5] = zero.m[10] = zero.m[15] = 0.0f;
    return zero;
}();

} // namespace tessel
