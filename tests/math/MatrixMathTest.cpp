/*
 * Runs the SIMD and portable matrix kernels on the same input and compares the results, by
 * tolerance for random values and by bits where the sign of a zero matters. A small product worked
 * by hand pins down the storage order, which two kernels agreeing with each other could not show.
 * Composed transforms are then held against the product of separate matrices, and the fused
 * local-and-world pass against the two calls it stands for. Several checks write the result over
 * an operand, so inputs are copied first and the reference is computed from the untouched
 * originals.
 */
#include "math/MatrixMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {
namespace {

// Within 1e-6 of the portable result, relative to its magnitude where that is above 1.
::testing::AssertionResult allClose(const float* simd, const float* portable, int count) {
    for (int i = 0; i < count; ++i) {
        // An expected 20000 allows an error of 0.02, while 0.5 allows 1e-6. Products of the random
        // values reach 1e4, where neighbouring floats are about 1e-3 apart, so a sum that cancels
        // to nearly 0 passes only if both forms round almost alike. Changing the order of
        // additions in one kernel can therefore fail here.
        const float tolerance = 1e-6f * std::max(1.0f, std::fabs(portable[i]));
        // Written as a negated <= so that a NaN on either side is a failure.
        if (!(std::fabs(simd[i] - portable[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << simd[i] << " against " << portable[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// GoogleTest builds a new fixture for every test, so each test starts from the same seed and its
// values do not depend on which tests ran before it.
class MatrixMathKernels : public ::testing::Test {
protected:
    // Takes the next count values from the shared generator, so adding or reordering calls within
    // a test changes the input of everything drawn later.
    void fill(float* values, int count) {
        for (int i = 0; i < count; ++i) {
            values[i] = _values(_random);
        }
    }

    // The standard fixes the output of mt19937 but not the algorithm of the distribution, so
    // another standard library may produce other values from this seed.
    std::mt19937 _random{20240611u};
    std::uniform_real_distribution<float> _values{-100.0f, 100.0f};
};

TEST_F(MatrixMathKernels, SimdProductsEqualThePortableForm) {
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        float a[16], b[16], simd[16], portable[16];
        fill(a, 16);
        fill(b, 16);
        MatrixMath::multiply(a, b, simd);
        MatrixMath::multiplyPortable(a, b, portable);
        // ASSERT leaves the test at the first bad round, and the trace above puts that round's
        // number in the message.
        ASSERT_TRUE(allClose(simd, portable, 16));

        // Into either operand.
        float intoA[16], intoB[16];
        std::memcpy(intoA, a, sizeof(a));
        std::memcpy(intoB, b, sizeof(b));
        // A kernel that stores a result column before it has read everything it still needs from
        // that operand would spoil the later columns.
        MatrixMath::multiply(intoA, b, intoA);
        MatrixMath::multiply(a, intoB, intoB);
        ASSERT_TRUE(allClose(intoA, portable, 16));
        ASSERT_TRUE(allClose(intoB, portable, 16));
        // intoA holds the product by now, so it must be loaded with a again before the portable
        // form is tried in place.
        std::memcpy(intoA, a, sizeof(a));
        MatrixMath::multiplyPortable(intoA, b, intoA);
        ASSERT_TRUE(allClose(intoA, portable, 16));
    }
}

TEST_F(MatrixMathKernels, ThreeRowsAreTheFirstRowsOfTheProductRowByRow) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        float a[16], b[16], product[16];
        fill(a, 16);
        fill(b, 16);
        MatrixMath::multiplyPortable(a, b, product);
        float expected[12];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Transposes from column-major to rows of four: for r = 1 and c = 3, expected[7]
                // takes product[13].
                expected[4 * r + c] = product[4 * c + r];
            }
        }
        // One float past the twelve stays as it was: the fourth row is never written.
        float portable[13], simd[13];
        portable[12] = simd[12] = -1.5f;
        MatrixMath::multiplyThreeRowsPortable(a, b, portable);
        MatrixMath::multiplyThreeRows(a, b, simd);
        ASSERT_TRUE(allClose(portable, expected, 12));
        ASSERT_TRUE(allClose(simd, expected, 12));
        EXPECT_EQ(portable[12], -1.5f);
        EXPECT_EQ(simd[12], -1.5f);
    }
}

TEST_F(MatrixMathKernels, SimdTransformsEqualThePortableForm) {
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        float m[16], v[4], simd[4], portable[4];
        fill(m, 16);
        fill(v, 4);
        MatrixMath::transformVec4(m, v, simd);
        MatrixMath::transformVec4Portable(m, v, portable);
        ASSERT_TRUE(allClose(simd, portable, 4));

        // The vector is both input and output, so all four components must be read before the
        // first is stored.
        float inPlace[4];
        std::memcpy(inPlace, v, sizeof(v));
        MatrixMath::transformVec4(m, inPlace, inPlace);
        ASSERT_TRUE(allClose(inPlace, portable, 4));

        // The short form takes the components as separate floats. Its SIMD result is also compared
        // with the full transform, which ties its three outputs to x, y and z of the
        // four-component result.
        float simd3[3], portable3[3];
        MatrixMath::transformVec4To3(m, v[0], v[1], v[2], v[3], simd3);
        MatrixMath::transformVec4To3Portable(m, v[0], v[1], v[2], v[3], portable3);
        ASSERT_TRUE(allClose(simd3, portable3, 3));
        ASSERT_TRUE(allClose(simd3, portable, 3));
    }
}

// The same bits as the portable form, signed zeros included (any NaN counts as any other): node matrices
// are compared exactly, and the zeros of a mirrored node's matrix are negative.
::testing::AssertionResult sameBits(const float* simd, const float* portable) {
    for (int i = 0; i < 16; ++i) {
        const bool bothNaN = std::isnan(simd[i]) && std::isnan(portable[i]);
        // memcmp is used because == treats 0 and -0 as equal. NaN needs the exception above, since
        // its sign and payload bits may differ between two correct ways of computing it.
        if (!bothNaN && std::memcmp(&simd[i], &portable[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << simd[i] << " against " << portable[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(MatrixMath, ProductHasThePortableBitsForNodeMatrices) {
    // A translate-and-scale node matrix as the node writes it: its zeros are 0 times the scale.
    const auto node = [](float sx, float sy, float tx, float ty, float tz) {
        // Multiplying by the scale gives the zeros its sign: sx = -1 makes elements 1 and 2
        // negative zeros. An infinite scale turns them into NaN, as 0 times infinity has no value,
        // and this is what the NaN case in sameBits is for.
        const float z = 0.0f;
        return std::array<float, 16>{sx, z * sx, z * sx, 0, z * sy, sy, z * sy, 0, 0, 0, 1, 0, tx, ty, tz, 1};
    };
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        std::array<float, 16> parent;
        std::array<float, 16> local;
    } rows[] = {
        {"identity parent, plain node", node(1, 1, 0, 0, 0), node(1, 1, 10.5f, -3.25f, 0)},
        {"identity parent, mirrored node", node(1, 1, 0, 0, 0), node(-1, -2, -0.0f, 0.0f, -0.0f)},
        {"mirrored parent, mirrored node", node(-1, 1, 0, -0.0f, -0.0f), node(1, -0.5f, -0.0f, -0.0f, 0)},
        {"scaled parent at an offset", node(1.0f / 32, 1.0f / 32, 320, -480, 0), node(0.03125f, 2, 7, 9, -1)},
        {"negative zero scales", node(-0.0f, 1, -0.0f, 0, 0), node(-0.0f, -0.0f, 0, -0.0f, 0)},
        {"an infinite scale", node(inf, 1, 0, 0, 0), node(2, -inf, 1, 1, 0)},
        {"a general matrix",
         {1, -2, 3, 0.5f, -0.0f, 4, 0, 0, 2, 0, -1, 0, 5, 6, 7, 1},
         node(-3, 0.25f, 1, -0.0f, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float simd[16], portable[16];
        MatrixMath::multiply(row.parent.data(), row.local.data(), simd);
        MatrixMath::multiplyPortable(row.parent.data(), row.local.data(), portable);
        ASSERT_TRUE(sameBits(simd, portable));
        // Into either operand, as a node's model-view is written over in place.
        std::array<float, 16> intoParent = row.parent;
        std::array<float, 16> intoLocal = row.local;
        MatrixMath::multiply(intoParent.data(), row.local.data(), intoParent.data());
        MatrixMath::multiply(row.parent.data(), intoLocal.data(), intoLocal.data());
        EXPECT_TRUE(sameBits(intoParent.data(), portable));
        EXPECT_TRUE(sameBits(intoLocal.data(), portable));
    }
}

// Element 1 of the result is 3*5 + 4*7 = 43. Reading the same arrays as row-major would give 1*5 +
// 3*6 = 23 in element 0 instead of 19.
TEST(MatrixMath, ProductIsColumnMajor) {
    // Column-major [[1, 2], [3, 4]] padded with the identity, times [[5, 6], [7, 8]]: [[19, 22], [43, 50]].
    const float a[16] = {1, 3, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float b[16] = {5, 7, 0, 0, 6, 8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float expected[16] = {19, 43, 0, 0, 22, 50, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float out[16];
    MatrixMath::multiply(a, b, out);
    // Bytes can be compared because whole numbers this small are exact in float and no term is
    // negative, so every zero is a positive one.
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
    MatrixMath::multiplyPortable(a, b, out);
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
}

// T R S written at once is the product of the three, for turned, scaled, mirrored and moved cases; the
// rotation alone (no move, scale 1) is what Mat4 makes of the quaternion.
TEST(MatrixMath, TranslationRotationScaleIsTheProductOfTheThree) {
    struct Row {
        const char* name;
        Vec3 t;
        Quaternion q;
        Vec3 s;
    } rows[] = {{"identity", Vec3(0, 0, 0), Quaternion::identity(), Vec3(1, 1, 1)},
                {"a quarter turn about z, moved", Vec3(3, -2, 5), Quaternion(Vec3(0, 0, 1), 1.5707964f),
                 Vec3(1, 1, 1)},
                {"turned about a slanted axis, scaled unevenly", Vec3(-1, 0.5f, 2),
                 Quaternion(Vec3(1, 2, 3).getNormalized(), 0.7f), Vec3(2, 0.5f, 3)},
                {"mirrored in x", Vec3(0, 0, 0), Quaternion(Vec3(0, 1, 0), 2.5f), Vec3(-1, 1, 1)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float t[3] = {row.t.x, row.t.y, row.t.z};
        const float s[3] = {row.s.x, row.s.y, row.s.z};
        float out[16];
        MatrixMath::translationRotationScale(t, row.q.x, row.q.y, row.q.z, row.q.w, s, out);
        Mat4 translation;
        Mat4 rotation;
        Mat4 scale;
        Mat4::createTranslation(row.t, &translation);
        Mat4::createRotation(row.q, &rotation);
        Mat4::createScale(row.s, &scale);
        // With column vectors the rightmost factor acts first: scale, then rotation, then
        // translation. Another order would differ as soon as the scale is uneven or there is a
        // move.
        const Mat4 expected = translation * rotation * scale;
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(out[i], expected.m[i], 1e-6f) << "element " << i;
        }
        // With no move and unit scale, multiplying by the scale must change no bit. Among these
        // rows only the identity meets the condition; the others are held to the tolerance above.
        if (row.t == Vec3(0, 0, 0) && row.s == Vec3(1, 1, 1)) {
            EXPECT_EQ(std::memcmp(out, rotation.m, sizeof(out)), 0);
        }
    }
}

// The fused pass gives the bits of translationRotationScale and of multiply by the parent, or of a copy
// for a root, for poses of random values and parents that are general matrices.
TEST_F(MatrixMathKernels, LocalAndWorldInOnePassHaveTheBitsOfTheTwoCalls) {
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Ten floats make up a pose: three for the translation, four for the quaternion and three
        // for the scale. The random quaternion is not of unit length, so this compares arithmetic
        // and not proper rotations.
        float parent[16], pose[10];
        fill(parent, 16);
        fill(pose, 10);
        float local[16], product[16];
        MatrixMath::translationRotationScale(pose, local);
        MatrixMath::multiply(parent, local, product);

        float fusedLocal[16], fusedWorld[16];
        MatrixMath::parentTimesTranslationRotationScale(parent, pose, fusedLocal, fusedWorld);
        // Bits are compared, not closeness, so the fused pass has to round as the separate calls
        // do; regrouping its sums can break this.
        ASSERT_TRUE(sameBits(fusedLocal, local));
        ASSERT_TRUE(sameBits(fusedWorld, product));

        // fusedWorld still holds the product from the call above, so the world check below passes
        // only if the call with a null parent writes it anew.
        MatrixMath::parentTimesTranslationRotationScale(nullptr, pose, fusedLocal, fusedWorld);
        ASSERT_TRUE(sameBits(fusedLocal, local));
        ASSERT_TRUE(sameBits(fusedWorld, local)) << "a root's world matrix is its local one";
    }
}

} // namespace
} // namespace tessel
