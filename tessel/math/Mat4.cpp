/*
 * Builds, combines, inverts and takes apart 4 x 4 matrices stored by columns, with the translation
 * in elements 12 to 14. The in-place rotate, scale and translate each build a separate matrix and
 * multiply it on the right, so the new operation acts on a point before those already held.
 * Products and the transpose are handed to MatrixMath, while the determinant and the inverse are
 * worked out here from one shared set of minors. Decomposition goes the other way, reading scale
 * from column lengths and rotation from the normalized columns.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "base/Macros.h"
#include "math/MatrixMath.h"
#include "math/Quaternion.h"

namespace tessel {

namespace {

// pi / 2 as the float nearest to it, widened: half a field of view of 0 or 180 degrees lands on a
// multiple of it exactly.
constexpr double kHalfPi = 1.5707963705062866;

// The twelve 2 x 2 minors shared by the determinant and the inverse: a from the first two columns, b from
// the last two.
struct Minors {
    // Within each group the row pairs run 01, 02, 03, 12, 13, 23. Reordering them would break both
    // the determinant and the inverse, which pair a minor with the one over the other two rows.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Laplace expansion over the first two columns: a0 (rows 0 and 1) goes with b5 (rows 2 and 3),
    // and so on, with the sign set by the row pair. The identity has a0 = b5 = 1 and the other
    // products 0, giving 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

Mat4::Mat4(const float* columnMajor) {
    set(columnMajor);
}

void Mat4::set(const Mat4& other) {
    std::memcpy(m, other.m, sizeof(m));
}

void Mat4::set(const float* columnMajor) {
    TS_ASSERT(columnMajor != nullptr, "Mat4::set: null array");
    std::memcpy(m, columnMajor, sizeof(m));
}

void Mat4::setIdentity() {
    *this = IDENTITY;
}

void Mat4::setZero() {
    std::memset(m, 0, sizeof(m));
}

void Mat4::createTranslation(float x, float y, float z, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createTranslation: null destination");
    *out = IDENTITY;
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* out) {
    createTranslation(translation.x, translation.y, translation.z, out);
}

void Mat4::createScale(float x, float y, float z, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createScale: null destination");
    *out = IDENTITY;
    out->m[0] = x;
    out->m[5] = y;
    out->m[10] = z;
}

void Mat4::createScale(const Vec3& scale, Mat4* out) {
    createScale(scale.x, scale.y, scale.z, out);
}

void Mat4::createRotation(const Quaternion& q, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createRotation: null destination");
    // Scaling by exactly 1 leaves every element as the rotation alone forms it.
    static constexpr float kNoTranslation[3] = {0.0f, 0.0f, 0.0f};
    static constexpr float kNoScale[3] = {1.0f, 1.0f, 1.0f};
    MatrixMath::translationRotationScale(kNoTranslation, q.x, q.y, q.z, q.w, kNoScale, out->m);
}

void Mat4::createRotation(const Vec3& axis, float angleRadians, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createRotation: null destination");
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    float n = x * x + y * y + z * z;
    // An axis whose squared length is exactly 1 skips the square root. For (0, 0, 2) n is 4, its
    // root 2, and each part is multiplied by 0.5.
    if (n != 1.0f) {
        n = std::sqrt(n);
        // A near-zero axis is used as given rather than blown up to an arbitrary direction.
        if (n > kMathEpsilon) {
            n = 1.0f / n;
            x *= n;
            y *= n;
            z *= n;
        }
    }

    const float c = std::cos(angleRadians);
    const float s = std::sin(angleRadians);
    const float t = 1.0f - c;
    const float tx = t * x;
    const float ty = t * y;
    const float tz = t * z;
    const float txy = tx * y;
    const float txz = tx * z;
    const float tyz = ty * z;
    const float sx = s * x;
    const float sy = s * y;
    const float sz = s * z;

    float* d = out->m;
    // The axis-angle formula written out by columns. For 90 degrees about z, c is about 0 and s
    // and t about 1, so d[1] = 1 and d[4] = -1: the x axis turns onto y, counter-clockwise.
    d[0] = c + tx * x;
    d[1] = txy + sz;
    d[2] = txz - sy;
    d[3] = 0.0f;

    d[4] = txy - sz;
    d[5] = c + ty * y;
    d[6] = tyz + sx;
    d[7] = 0.0f;

    d[8] = txz + sy;
    d[9] = tyz - sx;
    d[10] = c + tz * z;
    d[11] = 0.0f;

    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* out) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, out);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createLookAt: null destination");
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // The view looks along its negative z axis, so z points from the target back to the eye. The
    // two must differ, or there is no direction to normalize.
    Vec3 zaxis = eye - Vec3(targetX, targetY, targetZ);
    zaxis.normalize();

    Vec3 xaxis;
    // Gives the axis to the right of the view. An up vector parallel to the view direction makes
    // this product zero, so callers must keep the two apart.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    // Up is rebuilt from the other two axes, so the three are perpendicular even when the given up
    // leans toward the view direction.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = out->m;
    // The axes fill the rows, not the columns: the transpose of a rotation is its inverse, and a
    // view matrix undoes the camera's placement.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;

    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;

    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;

    // These offsets bring the eye to the origin. An eye at (0, 0, 5) looking at the origin with y
    // up has zaxis (0, 0, 1), so d[14] = -5 and the world origin lands at z = -5.
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNearPlane, float zFarPlane,
                             Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createPerspective: null destination");
    const float theta = fieldOfViewDegrees * kDegreesToRadians * 0.5f;
    // tan is 0 or infinite there: no projection exists, so the caller's matrix is kept.
    if (std::fabs(std::fmod(static_cast<double>(theta), kHalfPi)) < kMathEpsilon) {
        return;
    }
    // The cotangent of half the vertical angle: 90 degrees gives about 1, and an aspect ratio of 2
    // then makes the x scale 0.5.
    const float f = 1.0f / std::tan(theta);
    const float depth = zFarPlane - zNearPlane;

    out->setZero();
    out->m[0] = (1.0f / aspectRatio) * f;
    out->m[5] = f;
    // Together with m[14] this maps the near plane to -1 and the far plane to 1 after the divide
    // by w. With planes 1 and 3, m[10] = -2 and m[14] = -3: z = -1 gives (2 - 3) / 1 = -1, and z =
    // -3 gives (6 - 3) / 3 = 1. The planes must differ, since depth is the divisor.
    out->m[10] = -(zNearPlane + zFarPlane) / depth;
    // Puts -z into w, so the divide by w makes distant things smaller.
    out->m[11] = -1.0f;
    out->m[14] = -2.0f * zFarPlane * zNearPlane / depth;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* out) {
    TS_ASSERT(out != nullptr, "Mat4::createOrthographicOffCenter: null destination");
    out->setZero();
    // Scale and offset send each range to -1..1. For left 0 and right 800, m[0] = 0.0025 and m[12]
    // = -1, so x = 0 gives -1 and x = 800 gives 1. The two bounds of an axis must differ.
    out->m[0] = 2.0f / (right - left);
    out->m[5] = 2.0f / (top - bottom);
    // Near minus far, unlike the order used for x and y, flips z: a point at z = -zNearPlane maps
    // to -1 and one at -zFarPlane to 1.
    out->m[10] = 2.0f / (zNearPlane - zFarPlane);
    out->m[12] = (left + right) / (left - right);
    out->m[13] = (bottom + top) / (bottom - top);
    out->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    out->m[15] = 1.0f;
}

void Mat4::multiply(const Mat4& other) {
    // The destination is also the left operand, so MatrixMath::multiply has to accept an output
    // that overlaps an input.
    MatrixMath::multiply(m, other.m, m);
}

void Mat4::multiply(const Mat4& other, Mat4* out) const {
    TS_ASSERT(out != nullptr, "Mat4::multiply: null destination");
    MatrixMath::multiply(m, other.m, out->m);
}

Mat4 Mat4::operator*(const Mat4& other) const {
    Mat4 product;
    MatrixMath::multiply(m, other.m, product.m);
    return product;
}

Mat4& Mat4::operator*=(const Mat4& other) {
    multiply(other);
    return *this;
}

void Mat4::rotate(const Quaternion& q) {
    rotate(q, this);
}

void Mat4::rotate(const Quaternion& q, Mat4* out) const {
    // Kept apart from out, which may be this matrix: the in-place overload passes itself, and
    // building the rotation there would overwrite the left operand.
    Mat4 rotation;
    createRotation(q, &rotation);
    multiply(rotation, out);
}

void Mat4::scale(float x, float y, float z) {
    Mat4 s;
    createScale(x, y, z, &s);
    // Multiplying on the right stretches the first three columns and leaves the translation column
    // alone.
    multiply(s);
}

void Mat4::scale(const Vec3& s) {
    scale(s.x, s.y, s.z);
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    createTranslation(x, y, z, &t);
    // The offset is taken in the space of the matrix as it stands: with a scale of 2 already held,
    // moving by 3 in x adds 6 to m[12].
    multiply(t);
}

void Mat4::translate(const Vec3& t) {
    translate(t.x, t.y, t.z);
}

void Mat4::transpose() {
    MatrixMath::transpose(m, m);
}

Mat4 Mat4::getTransposed() const {
    Mat4 t(*this);
    t.transpose();
    return t;
}

float Mat4::determinant() const {
    return Minors(m).determinant();
}

bool Mat4::inverse() {
    const Minors k(m);
    const float det = k.determinant();
    // The absolute value lets mirrored matrices, whose determinant is negative, through. On
    // failure m has not been touched yet. A uniform scale enters the determinant cubed, so 0.01
    // already brings it down to 0.000001.
    if (std::fabs(det) <= kMathTinyLength) {
        return false;
    }

    // The adjugate, built from the same minors.
    float inv[16];
    // Collected in a local array because later elements still read the old m. In each group of
    // four the first two use the b minors and the last two the a minors.
    inv[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    inv[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    inv[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    inv[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    inv[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    inv[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    inv[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    inv[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    inv[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    inv[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    inv[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    inv[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    inv[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    inv[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    inv[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    inv[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    // The adjugate over the determinant is the inverse: for a uniform scale of 2, inv[0] is 4 and
    // the determinant 8, giving 0.5.
    MatrixMath::multiplyScalar(inv, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 inv(*this);
    // The result is not passed on: a singular matrix comes back as a plain copy, and a caller that
    // must tell the cases apart calls inverse itself.
    inv.inverse();
    return inv;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* out) const {
    TS_ASSERT(out != nullptr, "Mat4::transformVector: null destination");
    float r[3];
    MatrixMath::transformVec4To3(m, x, y, z, w, r);
    out->set(r[0], r[1], r[2]);
}

void Mat4::transformVector(const Vec3& v, Vec3* out) const {
    // With w = 0 the translation column drops out, so a direction is turned and scaled but not
    // moved.
    transformVector(v.x, v.y, v.z, 0.0f, out);
}

void Mat4::transformVector(Vec4* v) const {
    TS_ASSERT(v != nullptr, "Mat4::transformVector: null vector");
    transformVector(*v, v);
}

void Mat4::transformVector(const Vec4& v, Vec4* out) const {
    TS_ASSERT(out != nullptr, "Mat4::transformVector: null destination");
    // Copied out first and written back last, so v and out may be the same vector, as in the
    // in-place overload.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float r[4];
    MatrixMath::transformVec4(m, in, r);
    out->set(r[0], r[1], r[2], r[3]);
}

void Mat4::transformPoint(Vec3* point) const {
    TS_ASSERT(point != nullptr, "Mat4::transformPoint: null point");
    // With w = 1 the translation is added. The coordinates go by value, so the point can be both
    // source and destination.
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* out) const {
    transformVector(point.x, point.y, point.z, 1.0f, out);
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // Each output may be null. Translation and scale are written before the rotation is tried, so
    // they hold even when the call returns false.
    if (translation) {
        translation->set(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // A column is the image of an axis, so its length is that axis's scale, without the sign. A
    // mirror in x therefore comes out as scale (1, 1, -1) with a half turn about y.
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix is reported as a negative z scale.
    if (determinant() < 0.0f) {
        scaleZ = -scaleZ;
    }

    if (scale) {
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (!rotation) {
        return true;
    }
    // Such a short column has no usable direction to divide out; *rotation keeps its old value.
    if (scaleX < kMathTinyLength || scaleY < kMathTinyLength || std::fabs(scaleZ) < kMathTinyLength) {
        return false;
    }

    xaxis /= scaleX;
    yaxis /= scaleY;
    zaxis /= scaleZ;

    // For a pure rotation this sum is 4 w², so s is 1 / (4 w) and the differences across the
    // diagonal yield x, y and z. The identity gives 4, s = 0.25 and w = 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > kMathEpsilon) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
        return true;
    }

    // Near a half turn the trace loses its precision: start from the largest diagonal element instead.
    if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Here the root holds 4 x², which is well above zero when x leads the diagonal. A half
        // turn about x has the diagonal (1, -1, -1): s = 0.25, x = 1 and w = 0.
        const float s =
            static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s =
            static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        // The same pattern for z; the strict tests above also send a tie with z for the largest
        // element here.
        const float s =
            static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const {
    return decompose(nullptr, rotation, nullptr);
}

void Mat4::getScale(Vec3* scale) const {
    // The return value can be ignored: without a rotation to fill, decompose returns before the
    // test that can fail.
    decompose(scale, nullptr, nullptr);
}

void Mat4::getTranslation(Vec3* translation) const {
    TS_ASSERT(translation != nullptr, "Mat4::getTranslation: null destination");
    translation->set(m[12], m[13], m[14]);
}

} // namespace tessel
