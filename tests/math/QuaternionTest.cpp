/*
 * Checks quaternions, stored as x, y, z, w with the scalar last, against values worked by hand,
 * against rotation matrices and against a slerp in double precision. Exact equality is asked where
 * two routes must do the same arithmetic or where an input must come back untouched. Elsewhere a
 * tolerance is used, and either sign is accepted when only the rotation matters.
 */
#include "math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MathExpect.h"
#include "math/Mat4.h"

namespace tessel {
namespace {

using test::mat4Near;
using test::quaternionNear;
using test::sameRotation;

using test::kPi;

float length(const Quaternion& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// The textbook slerp in double precision, along the shorter arc.
Quaternion exactSlerp(const Quaternion& q1, const Quaternion& q2, double t) {
    // Widening one factor of each product makes the whole sum run in double, so the reference adds
    // almost no rounding of its own.
    double dot = double(q1.x) * q2.x + double(q1.y) * q2.y + double(q1.z) * q2.z + double(q1.w) * q2.w;
    // A negative dot means q2 lies in the far hemisphere. Flipping the dot here and the weight b
    // below blends towards -q2, the same rotation by the shorter way.
    const double sign = dot < 0 ? -1.0 : 1.0;
    dot *= sign;
    // Rounding can lift the dot of two nearly equal quaternions just above 1, where acos returns
    // NaN.
    const double theta = std::acos(std::min(dot, 1.0));
    // The inputs must be different rotations, since theta = 0 gives 0/0. From the identity to 90
    // degrees about z, theta is 45 degrees, and t = 0.5 makes both weights sin 22.5 / sin 45,
    // about 0.541.
    const double a = std::sin((1 - t) * theta) / std::sin(theta);
    const double b = sign * std::sin(t * theta) / std::sin(theta);
    return {float(a * q1.x + b * q2.x), float(a * q1.y + b * q2.y), float(a * q1.z + b * q2.z),
            float(a * q1.w + b * q2.w)};
}

TEST(Quaternion, IdentityIsOneSharedValue) {
    // Addresses are compared, so identity() has to return a reference to one object and not a
    // fresh value.
    EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity());
    EXPECT_EQ(Quaternion::identity(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion(), Quaternion::identity());
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).isZero());
    // The square of 1e-30 underflows to 0 in float, so a test on the squared length would wrongly
    // report zero here.
    EXPECT_FALSE(Quaternion(0, 0, 0, 1e-30f).isZero());
}

TEST(Quaternion, AxisAngleNormalisesTheAxisAndHalvesTheAngle) {
    const float h = std::sqrt(0.5f);
    // Expected values are the unit axis times sin(angle / 2), with cos(angle / 2) in w. A zero
    // axis has no direction to scale, so x, y and z stay 0 and w is cos 0.5, about 0.878, which is
    // not a unit quaternion.
    const struct {
        const char* name;
        Vec3 axis;
        float angle;
        Quaternion expected;
    } rows[] = {
        {"long axis", {0, 0, 2}, kPi / 2, {0, 0, h, h}},
        {"unit axis", {1, 0, 0}, kPi, {1, 0, 0, std::cos(kPi / 2)}},
        {"zero angle", {0, 1, 0}, 0, {0, 0, 0, 1}},
        {"zero axis", {0, 0, 0}, 1, {0, 0, 0, std::cos(0.5f)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Quaternion q;
        Quaternion::createFromAxisAngle(row.axis, row.angle, &q);
        EXPECT_TRUE(quaternionNear(q, row.expected, 1e-7f));
        EXPECT_EQ(Quaternion(row.axis, row.angle), q);
    }
}

TEST(Quaternion, InverseHandlesUnitGeneralAndNearZeroQuaternions) {
    // The inverse is the conjugate over the squared length: 1 + 4 + 9 + 16 = 30 for the general
    // row, and 2 / 4 = 0.5 for the scalar one. For 1e-4 the squared length is 1e-8, so the call
    // returns false and leaves the input as it was.
    const struct {
        const char* name;
        Quaternion input;
        bool ok;
        Quaternion expected;
    } rows[] = {
        {"zero", {0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {"squared length below 1e-6", {1e-4f, 0, 0, 0}, false, {1e-4f, 0, 0, 0}},
        {"scalar 2", {0, 0, 0, 2}, true, {0, 0, 0, 0.5f}},
        {"unit: the conjugate", {0, 0.6f, 0, 0.8f}, true, {0, -0.6f, 0, 0.8f}},
        {"general", {1, 2, 3, 4}, true, {-1.0f / 30, -2.0f / 30, -3.0f / 30, 4.0f / 30}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Quaternion q = row.input;
        EXPECT_EQ(q.inverse(), row.ok);
        EXPECT_TRUE(quaternionNear(q, row.expected, 1e-7f));
        if (row.ok) {
            EXPECT_TRUE(quaternionNear(row.input * q, Quaternion::identity(), 1e-6f));
        }
    }
}

TEST(Quaternion, NormalizeSkipsZeroAndUnitQuaternions) {
    // The general row has length sqrt(1 + 4 + 4 + 16) = 5. Dividing the 1e-7 row by its length
    // would give x = 1, far outside the tolerance.
    const struct {
        const char* name;
        Quaternion input;
        Quaternion expected;
    } rows[] = {
        {"zero", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"length below 1e-6", {1e-7f, 0, 0, 0}, {1e-7f, 0, 0, 0}},
        {"scalar 2", {0, 0, 0, 2}, {0, 0, 0, 1}},
        {"general", {1, 2, 2, 4}, {0.2f, 0.4f, 0.4f, 0.8f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Quaternion q = row.input;
        q.normalize();
        EXPECT_TRUE(quaternionNear(q, row.expected, 1e-7f));
    }
}

TEST(Quaternion, ProductComposesRotationsLikeMatrices) {
    // i j = k, j i = -k.
    EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
    EXPECT_EQ(Quaternion(0, 1, 0, 0) * Quaternion(1, 0, 0, 0), Quaternion(0, 0, -1, 0));

    const Quaternion q1(Vec3(1, 2, 3), 0.9f);
    const Quaternion q2(Vec3(-1, 0, 2), 2.1f);
    Mat4 m1, m2, product;
    Mat4::createRotation(q1, &m1);
    Mat4::createRotation(q2, &m2);
    // q1 * q2 must match m1 * m2, so the right operand is the turn applied first, as with the
    // matrices.
    Mat4::createRotation(q1 * q2, &product);
    EXPECT_TRUE(mat4Near(product, m1 * m2, 1e-6f));

    // The destination may be an operand.
    Quaternion aliased = q1;
    // Each result component depends on all four of the operand, so none may be stored before the
    // last is computed.
    Quaternion::multiply(aliased, q2, &aliased);
    EXPECT_EQ(aliased, q1 * q2);
    Quaternion member = q1;
    member.multiply(q2);
    EXPECT_EQ(member, q1 * q2);
}

TEST(Quaternion, FromRotationMatrixRecoversTheRotation) {
    const Quaternion q(Vec3(0.3f, -1, 0.4f), 2.5f);
    Mat4 m;
    Mat4::createRotation(q, &m);
    Quaternion recovered;
    Quaternion::createFromRotationMatrix(m, &recovered);
    // A rotation matrix is the same for q and -q, so the sign cannot be recovered from it.
    EXPECT_TRUE(sameRotation(recovered, q, 1e-6f));
}

TEST(Quaternion, LerpBlendsComponentsWithoutNormalising) {
    const Quaternion a(0, 0, 0, 1);
    const Quaternion b(0, 0, 1, 0);
    Quaternion out;
    Quaternion::lerp(a, b, 0.5f, &out);
    // The length of this midpoint is about 0.707, so a caller that needs a rotation has to
    // normalise it.
    EXPECT_EQ(out, Quaternion(0, 0, 0.5f, 0.5f));
    Quaternion::lerp(a, b, 0.0f, &out);
    EXPECT_EQ(out, a);
    Quaternion::lerp(a, b, 1.0f, &out);
    EXPECT_EQ(out, b);
}

TEST(Quaternion, SlerpFollowsTheArcWithinItsApproximation) {
    const Quaternion identity;
    const Quaternion quarterZ(Vec3::UNIT_Z, kPi / 2);
    // These two differ in both axis and angle, so the blend involves all four components; their
    // dot is about 0.32.
    const Quaternion tiltedA(Vec3(1, 1, 0), 0.4f);
    const Quaternion tiltedB(Vec3(0, 1, 2), 2.6f);
    const struct {
        const char* name;
        Quaternion q1, q2;
        float t;
    } rows[] = {
        {"identity to 90 about z, 0.5", identity, quarterZ, 0.5f},
        {"identity to 90 about z, 0.25", identity, quarterZ, 0.25f},
        {"identity to 90 about z, 0.9", identity, quarterZ, 0.9f},
        {"oblique, 0.3", tiltedA, tiltedB, 0.3f},
        {"oblique, 0.7", tiltedA, tiltedB, 0.7f},
        // The negated target is the same rotation: the shorter arc is taken.
        {"opposite hemisphere", identity, Quaternion(0, 0, -quarterZ.z, -quarterZ.w), 0.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Quaternion out;
        Quaternion::slerp(row.q1, row.q2, row.t, &out);
        // The approximation stays within about 5e-6 of the exact arc for unit inputs.
        EXPECT_NEAR(length(out), 1.0f, 1e-5f);
        // The sign of the result is free: q and -q are the same rotation.
        EXPECT_TRUE(sameRotation(out, exactSlerp(row.q1, row.q2, row.t), 1e-5f));
    }

    Quaternion half;
    // Half of a quarter turn is kPi / 4, a check that does not lean on exactSlerp.
    Quaternion::slerp(identity, quarterZ, 0.5f, &half);
    EXPECT_TRUE(sameRotation(half, Quaternion(Vec3::UNIT_Z, kPi / 4), 1e-5f));
}

TEST(Quaternion, SlerpReturnsItsEndsExactly) {
    // A non-unit first quaternion would change if it went through the arithmetic.
    const Quaternion q1(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternion q2(Vec3::UNIT_Y, 1.0f);
    Quaternion out;
    Quaternion::slerp(q1, q2, 0.0f, &out);
    EXPECT_EQ(std::memcmp(&out, &q1, sizeof(out)), 0);
    Quaternion::slerp(q1, q2, 1.0f, &out);
    EXPECT_EQ(out, q2);
    // Equal inputs have no angle between them and the sine ratio would be 0/0, so the value must
    // come back as it is.
    Quaternion::slerp(q1, q1, 0.5f, &out);
    EXPECT_EQ(out, q1);
}

} // namespace
} // namespace tessel
