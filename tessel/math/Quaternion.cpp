/*
 * Builds rotations from an axis and angle or from a matrix, composes and inverts them, and blends
 * between two. The copying forms run the in-place inverse or normalize on a local copy, and both
 * product operators end in the static multiply. Products are not renormalised, so a caller that
 * chains many of them must call normalize to stop the length drifting.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

namespace tessel {

Quaternion::Quaternion(const Vec3& axis, float angleRadians) {
    createFromAxisAngle(axis, angleRadians, this);
}

const Quaternion& Quaternion::identity() {
    // Built on the first call, so it is ready even for static initialisers in other files.
    static const Quaternion s_identity(0.0f, 0.0f, 0.0f, 1.0f);
    return s_identity;
}

bool Quaternion::isZero() const {
    return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f;
}

bool Quaternion::isIdentity() const {
    // Exact and sign-sensitive: (0, 0, 0, -1) is the same rotation but gives false.
    return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f;
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angleRadians, Quaternion* out) {
    TS_ASSERT(out != nullptr, "Quaternion::createFromAxisAngle: null destination");
    // Rotating a vector applies the quaternion twice, as q v q^-1, hence half the angle. A half
    // turn about z gives about (0, 0, 1, 0); a zero axis leaves (0, 0, 0, cos(angle / 2)).
    const float halfAngle = angleRadians * 0.5f;
    const float sinHalfAngle = std::sin(halfAngle);
    const Vec3 n = axis.getNormalized();
    out->set(n.x * sinHalfAngle, n.y * sinHalfAngle, n.z * sinHalfAngle, std::cos(halfAngle));
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* out) {
    TS_ASSERT(out != nullptr, "Quaternion::createFromRotationMatrix: null destination");
    m.getRotation(out);
}

bool Quaternion::inverse() {
    // The inverse is the conjugate divided by the squared length: (0, 0, 0, 2) has n = 4 and
    // becomes (0, 0, 0, 0.5).
    const float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        conjugate();
        return true;
    }
    if (n < kMathEpsilon) {
        return false;
    }
    x = -x / n;
    y = -y / n;
    z = -z / n;
    w = w / n;
    return true;
}

Quaternion Quaternion::getInversed() const {
    Quaternion q(*this);
    q.inverse();
    return q;
}

void Quaternion::conjugate() {
    x = -x;
    y = -y;
    z = -z;
}

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // Tested on the length, after the root, whereas inverse tests the squared length. It keeps 1 /
    // n from blowing up on near-zero input.
    if (n < kMathEpsilon) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const {
    Quaternion q(*this);
    q.normalize();
    return q;
}

void Quaternion::multiply(const Quaternion& q) {
    multiply(*this, q, this);
}

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* out) {
    TS_ASSERT(out != nullptr, "Quaternion::multiply: null destination");
    // Every component before any store: out may be q1 or q2.
    const float rx = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    const float ry = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    const float rz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    const float rw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    out->set(rx, ry, rz, rw);
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    Quaternion product;
    multiply(*this, q, &product);
    return product;
}

Quaternion& Quaternion::operator*=(const Quaternion& q) {
    multiply(q);
    return *this;
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* out) {
    TS_ASSERT(out != nullptr, "Quaternion::lerp: null destination");
    // Copying at the end points returns them bit for bit, with no rounding.
    if (t == 0.0f) {
        *out = q1;
        return;
    }
    if (t == 1.0f) {
        *out = q2;
        return;
    }
    const float t1 = 1.0f - t;
    // The four sums are evaluated before set stores anything, so out may be q1 or q2.
    out->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* out) {
    TS_ASSERT(out != nullptr, "Quaternion::slerp: null destination");
    if (t == 0.0f) {
        *out = q1;
        return;
    }
    if (t == 1.0f) {
        *out = q2;
        return;
    }
    if (q1 == q2) {
        *out = q1;
        return;
    }

    // Polynomial slerp: the interpolation weights sin((1 - t) theta) / sin(theta) and sin(t theta) /
    // sin(theta) come from series in the versine of the half angle, whose secant one Newton step
    // estimates. The order of the float operations is kept as designed: it sets the error bound.
    const float cosTheta = q1.x * q2.x + q1.w * q2.w + q1.y * q2.y + q1.z * q2.z;
    // q and -q are the same rotation. A negative dot product means the direct path is the longer
    // arc, so q1's weight takes the minus sign.
    float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
    // Equals 2 cos^2(theta / 2), between 1 and 2 for unit inputs.
    const float halfY = 1.0f + alpha * cosTheta;

    // Fold t about one half so that both weights come from the same series.
    float f2b = t - 0.5f;
    // For t = 0.25 this ends with f1 = 0.5, f2a = 0.5 and f2b = 0; t = 0.75 swaps f2a and f2b. f1
    // weighs the middle of the arc, the other the nearer end.
    float u = f2b >= 0.0f ? f2b : -f2b;
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // Estimates 1 / (2 cos(theta / 2)). At halfY = 2 it gives about 0.4983, which the Newton step
    // below moves to about 0.49999; the exact value is 0.5.
    float halfSecHalfTheta = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    halfSecHalfTheta *= 1.5f - halfY * halfSecHalfTheta * halfSecHalfTheta;
    const float versHalfTheta = 1.0f - halfY * halfSecHalfTheta;

    const float r0 = 4.4091710e-5f * versHalfTheta;
    const auto series = [r0, versHalfTheta](float v) {
        float ratio = -0.0015873016f + (v - 16.0f) * r0;
        ratio = 0.033333335f + versHalfTheta * (v - 9.0f) * ratio;
        ratio = -0.33333334f + versHalfTheta * (v - 4.0f) * ratio;
        return 1.0f + versHalfTheta * (v - 1.0f) * ratio;
    };
    const float ratio1 = series(f1 * f1);
    const float ratio2 = series(u * u);

    f1 = f1 * ratio1 * halfSecHalfTheta;
    f2a *= ratio2;
    f2b *= ratio2;
    alpha *= f1 + f2a;
    const float beta = f1 + f2b;

    const float w = alpha * q1.w + beta * q2.w;
    const float x = alpha * q1.x + beta * q2.x;
    const float y = alpha * q1.y + beta * q2.y;
    const float z = alpha * q1.z + beta * q2.z;

    // One Newton step towards unit length, again without a square root.
    const float k = 1.5f - 0.5f * (w * w + x * x + y * y + z * z);
    // A squared length of 1.02 gives k = 0.99 and leaves a squared length of about 0.9997.
    out->set(x * k, y * k, z * k, w * k);
}

} // namespace tessel
