/*
 * Checks the 4 by 4 matrix against hand-computed elements, and by comparing different routes to
 * the same result. Elements are stored column by column and vectors are multiplied on the right,
 * so the translation sits in elements 12 to 14 and the right-hand factor of a product acts first.
 * The small builders below return matrices by value for use in products. kDense, with few zeros in
 * telling places, serves both as a general operand and as old content that a create function must
 * overwrite completely.
 */
#include "math/Mat4.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "MathExpect.h"
#include "math/Quaternion.h"

namespace tessel {
namespace {

using test::mat4Near;
using test::sameRotation;
using test::vec3Near;

using test::kPi;

// The create functions write through a pointer; returning the result lets a test chain matrices in
// one expression.
Mat4 translation(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

Mat4 scaling(float x, float y, float z) {
    Mat4 m;
    Mat4::createScale(x, y, z, &m);
    return m;
}

Mat4 rotation(const Vec3& axis, float angle) {
    Mat4 m;
    Mat4::createRotation(axis, angle, &m);
    return m;
}

// A dense, well-conditioned matrix whose columns are the rows of
// [[2, 0, 1, 0], [1, 3, 0, 0], [0, 1, 1, 2], [1, 0, 0, 1]]; its determinant is 13.
const Mat4 kDense(std::array<float, 16>{2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 1, 0, 0, 0, 2, 1}.data());

TEST(Mat4, StartsAsTheIdentityAndKeepsTheTranslationInElements12To14) {
    const Mat4 m;
    EXPECT_EQ(m, Mat4::IDENTITY);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Mat4::ZERO.m[i], 0.0f);
        // The diagonal lies at elements 0, 5, 10 and 15, the multiples of 5.
        EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "m[" << i << "]";
    }
    const Mat4 t = translation(1, 2, 3);
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
}

TEST(Mat4, ProductAppliesTheRightHandMatrixFirst) {
    // Hand-computed: T(1, 2, 3) S(2, 3, 4) scales then translates; S T also scales the translation.
    const float ts[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    const float st[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1};
    // Small whole numbers are exact in float, so these products can be compared without a
    // tolerance.
    EXPECT_EQ(translation(1, 2, 3) * scaling(2, 3, 4), Mat4(ts));
    EXPECT_EQ(scaling(2, 3, 4) * translation(1, 2, 3), Mat4(st));

    // For dense matrices: (A B) v = A (B v).
    const Mat4 a = kDense;
    const Mat4 b = rotation({1, 2, 3}, 0.8f) * translation(-4, 5, 6) * scaling(1, 2, -3);
    // The fourth component is 1, so the translation inside b takes part; with 0 the test could not
    // notice a misplaced one.
    const Vec4 v(0.5f, -1.5f, 2.0f, 1.0f);
    Vec4 viaProduct;
    (a * b).transformVector(v, &viaProduct);
    Vec4 stepwise;
    b.transformVector(v, &stepwise);
    // This overload reads and writes the same vector, so it must finish with the old components
    // before it overwrites them.
    a.transformVector(&stepwise);
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-4f);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-4f);
    EXPECT_NEAR(viaProduct.z, stepwise.z, 1e-4f);
    EXPECT_NEAR(viaProduct.w, stepwise.w, 1e-4f);
}

// A product reads each operand element several times, so writing results straight into an operand
// would spoil the later sums. These cases require multiply to cope with a destination that is the
// left operand, the right one, or both.
TEST(Mat4, MultiplyMayWriteIntoEitherOperand) {
    const Mat4 a = kDense;
    const Mat4 b = rotation({0, 1, 1}, 1.1f) * translation(3, -2, 1);
    // Computed into a separate matrix, so it does not depend on the aliasing under test.
    const Mat4 expected = a * b;

    Mat4 intoThis = a;
    intoThis.multiply(b, &intoThis);
    EXPECT_EQ(intoThis, expected);

    Mat4 intoOther = b;
    a.multiply(intoOther, &intoOther);
    EXPECT_EQ(intoOther, expected);

    Mat4 inPlace = a;
    inPlace.multiply(b);
    EXPECT_EQ(inPlace, expected);

    Mat4 squared = a;
    // The hardest case: one matrix is left operand, right operand and destination at once.
    squared.multiply(squared);
    EXPECT_EQ(squared, a * a);
}

// The new step goes on the right of the matrix, so it acts on points before what the matrix
// already did. Multiplying on the left would scale or turn the existing translation as well.
TEST(Mat4, TranslateScaleAndRotatePostMultiply) {
    const Mat4 base = kDense;
    const Quaternion q(Vec3(1, 0, 1), 0.6f);

    Mat4 translated = base;
    translated.translate(1, 2, 3);
    EXPECT_EQ(translated, base * translation(1, 2, 3));

    Mat4 scaled = base;
    scaled.scale(Vec3(2, 3, 4));
    EXPECT_EQ(scaled, base * scaling(2, 3, 4));

    Mat4 qm;
    Mat4::createRotation(q, &qm);
    Mat4 rotated = base;
    rotated.rotate(q);
    EXPECT_EQ(rotated, base * qm);
}

TEST(Mat4, TransformsPointsWithTranslationAndDirectionsWithout) {
    const Mat4 m = translation(10, 20, 30) * scaling(2, 2, 2);

    Vec3 point(1, 1, 1);
    m.transformPoint(&point);
    // Scaled and then moved, per axis: 1 * 2 + 10 = 12. A direction has a fourth component of 0,
    // which drops the shift and leaves 2.
    EXPECT_EQ(point, Vec3(12, 22, 32));

    Vec3 direction;
    m.transformVector(Vec3(1, 1, 1), &direction);
    EXPECT_EQ(direction, Vec3(2, 2, 2));

    Vec3 fromFour;
    // The last argument is the fourth component; with 1 the vector is treated as a point.
    m.transformVector(1, 1, 1, 1, &fromFour);
    EXPECT_EQ(fromFour, Vec3(12, 22, 32));

    Vec4 homogeneous(1, 1, 1, 1);
    m.transformVector(&homogeneous);
    EXPECT_EQ(homogeneous, Vec4(12, 22, 32, 1));
}

TEST(Mat4, RotationFollowedByItsInverseIsTheIdentity) {
    const struct {
        const char* name;
        Vec3 axis;
        float angle;
    } rows[] = {
        {"about z", {0, 0, 1}, kPi / 2}, {"about x", {1, 0, 0}, 0.3f},  {"about y", {0, 1, 0}, -2.0f},
        {"oblique", {1, 2, 3}, 1.234f},  {"half turn", {1, 1, 0}, kPi}, {"tiny", {0, 1, 0}, 1e-4f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Mat4 r = rotation(row.axis, row.angle);
        const Mat4 inverse = r.getInversed();
        // Both orders are checked, so neither a left nor a right inverse alone would do.
        EXPECT_TRUE(mat4Near(r * inverse, Mat4::IDENTITY, 1e-6f));
        EXPECT_TRUE(mat4Near(inverse * r, Mat4::IDENTITY, 1e-6f));
        // The inverse of a rotation is its transpose.
        EXPECT_TRUE(mat4Near(inverse, r.getTransposed(), 1e-6f));
        // A determinant of 1 shows that the rotation neither scales nor mirrors.
        EXPECT_NEAR(r.determinant(), 1.0f, 1e-6f);

        // Rotating back by the negative angle undoes it too.
        EXPECT_TRUE(mat4Near(r * rotation(row.axis, -row.angle), Mat4::IDENTITY, 1e-6f));
    }
}

TEST(Mat4, RotationAboutZTurnsXOntoY) {
    Vec3 x = Vec3::UNIT_X;
    rotation(Vec3::UNIT_Z, kPi / 2).transformPoint(&x);
    // The tolerance covers the cosine of a quarter turn in float, which is tiny but not exactly 0.
    EXPECT_TRUE(vec3Near(x, Vec3::UNIT_Y, 1e-7f));
}

TEST(Mat4, RotationNormalisesItsAxisUnlessNearZero) {
    EXPECT_EQ(rotation({0, 0, 2}, kPi / 2), rotation({0, 0, 1}, kPi / 2));
    // The axis (3, 0, 4) has length 5, which normalises to (0.6, 0, 0.8).
    EXPECT_TRUE(mat4Near(rotation({3, 0, 4}, 0.7f), rotation({0.6f, 0, 0.8f}, 0.7f), 1e-6f));

    // An axis no longer than 1e-6 is used as given: its tiny components stay tiny.
    const Mat4 nearZero = rotation({0, 0, 1e-7f}, kPi / 2);
    // Element 1 is the sine times the z of the axis, here 1 * 1e-7. Had the axis been normalised,
    // it would be 1.
    EXPECT_NEAR(nearZero.m[1], 1e-7f, 1e-9f);
}

TEST(Mat4, QuaternionAndAxisAngleRotationsAgree) {
    // The third axis is not of unit length, so both routes must normalise it to agree. The half
    // turn is the case where the quaternion's w is practically 0.
    const struct {
        Vec3 axis;
        float angle;
    } rows[] = {{{0, 0, 1}, 0.5f}, {{1, 0, 0}, -1.2f}, {{2, -1, 0.5f}, 2.9f}, {{0, 1, 0}, kPi}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        Mat4 fromQuaternion;
        Mat4::createRotation(Quaternion(row.axis, row.angle), &fromQuaternion);
        EXPECT_TRUE(mat4Near(fromQuaternion, rotation(row.axis, row.angle), 1e-6f));
    }
}

TEST(Mat4, DeterminantOfHandComputedMatrices) {
    // Exchanging two axes is a mirror, so the determinant changes sign and becomes -1.
    const float swapXY[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Blocks [[1, 2], [3, 4]] and [[5, 6], [7, 8]]: (-2)(-2).
    const float blocks[16] = {1, 3, 0, 0, 2, 4, 0, 0, 0, 0, 5, 7, 0, 0, 6, 8};
    // The bottom row of kDense is (1, 0, 0, 1); expanding along it gives 6 + 7 = 13. A translation
    // leaves the determinant at 1, since it does not change volumes.
    const struct {
        const char* name;
        Mat4 m;
        float expected;
    } rows[] = {
        {"identity", Mat4::IDENTITY, 1.0f},
        {"scale", scaling(2, 3, 4), 24.0f},
        {"mirror", Mat4(swapXY), -1.0f},
        {"blocks", Mat4(blocks), 4.0f},
        {"dense", kDense, 13.0f},
        {"zero", Mat4::ZERO, 0.0f},
        {"translation", translation(7, 8, 9), 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(row.m.determinant(), row.expected);
    }
}

TEST(Mat4, InverseMatchesHandComputedInverses) {
    const float blocks[16] = {1, 3, 0, 0, 2, 4, 0, 0, 0, 0, 5, 7, 0, 0, 6, 8};
    // The first block has determinant 1 * 4 - 2 * 3 = -2, so its inverse is [[4, -2], [-3, 1]] /
    // -2 = [[-2, 1], [1.5, -0.5]], stored by columns.
    const float blocksInverse[16] = {-2, 1.5f, 0, 0, 1, -0.5f, 0, 0, 0, 0, -4, 3.5f, 0, 0, 3, -2.5f};
    float denseInverse[16] = {3, -1, 7, -3, 1, 4, -2, -1, -3, 1, 6, 3, 6, -2, -12, 7};
    // The array holds the adjugate of kDense; dividing by the determinant, 13, turns it into the
    // inverse.
    for (float& v : denseInverse) {
        v /= 13.0f;
    }
    const struct {
        const char* name;
        Mat4 m;
        Mat4 expected;
    } rows[] = {
        {"translation", translation(1, 2, 3), translation(-1, -2, -3)},
        {"scale", scaling(2, 4, -8), scaling(0.5f, 0.25f, -0.125f)},
        {"blocks", Mat4(blocks), Mat4(blocksInverse)},
        {"dense", kDense, Mat4(denseInverse)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Mat4 m = row.m;
        // inverse works in place and reports success, so the test keeps row.m for the product
        // below.
        EXPECT_TRUE(m.inverse());
        EXPECT_TRUE(mat4Near(m, row.expected, 1e-6f));
        EXPECT_TRUE(mat4Near(row.m * m, Mat4::IDENTITY, 1e-6f));
    }
}

TEST(Mat4, SingularMatricesAreNotInverted) {
    Mat4 zeroColumn = kDense;
    // Elements 4 to 7 are the second column; with a column of zeros the determinant is 0.
    zeroColumn.m[4] = zeroColumn.m[5] = zeroColumn.m[6] = zeroColumn.m[7] = 0.0f;
    const struct {
        const char* name;
        Mat4 m;
        bool invertible;
    } rows[] = {
        {"zero column", zeroColumn, false},
        {"zero", Mat4::ZERO, false},
        // Determinant 1e-39, below 2e-37.
        {"determinant below the tiny length", scaling(1e-13f, 1e-13f, 1e-13f), false},
        // Determinant 1e-36, above it.
        {"determinant above the tiny length", scaling(1e-12f, 1e-12f, 1e-12f), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Mat4 m = row.m;
        EXPECT_EQ(m.inverse(), row.invertible);
        if (!row.invertible) {
            // A failed inversion leaves the matrix as it was, and getInversed returns an unchanged
            // copy. Code that must know whether it holds an inverse has to use the result of
            // inverse.
            EXPECT_EQ(m, row.m);
            EXPECT_EQ(row.m.getInversed(), row.m);
        } else {
            EXPECT_NE(m, row.m);
        }
    }
}

TEST(Mat4, PerspectiveMatchesHandComputedMatrices) {
    // With f = 1 / tan(fov / 2), element 0 is f / aspect, 10 is -(far + near) / (far - near) and
    // 14 is -2 far near / (far - near). The first row gives 1 / 2, -4 / 2 = -2 and -6 / 2 = -3.
    const struct {
        const char* name;
        float fov, aspect, zNear, zFar;
        float expected[16];
    } rows[] = {
        // fov 90: f = 1 / tan(45 degrees) = 1.
        {"90 degrees", 90, 2, 1, 3, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
        // fov 60: f = 1 / tan(30 degrees) = 1.7320508; -(1010 / 990); -(20000 / 990).
        {"60 degrees",
         60,
         1.5f,
         10,
         1000,
         {1.1547005f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, -1.0202020f, -1, 0, 0, -20.20202f, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from old content shows that the zero elements are written as well.
        Mat4 m = kDense;
        Mat4::createPerspective(row.fov, row.aspect, row.zNear, row.zFar, &m);
        EXPECT_TRUE(mat4Near(m, Mat4(row.expected), 2e-5f));

        // The near plane maps to depth -1 and the far plane to +1.
        Vec4 nearPoint(0, 0, -row.zNear, 1);
        m.transformVector(&nearPoint);
        // Element 11 is -1, so w becomes the distance in front of the eye. For near 1 and far 3,
        // the near point gives -1 / 1 and the far point 3 / 3.
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
        Vec4 farPoint(0, 0, -row.zFar, 1);
        m.transformVector(&farPoint);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
    }
}

TEST(Mat4, PerspectiveWithoutAProjectionLeavesTheDestinationUntouched) {
    // Half of each of these angles is a multiple of 90 degrees, where the tangent is zero or has
    // no finite value, so there is no usable 1 / tan. The caller keeps its old matrix.
    for (const float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
        SCOPED_TRACE(fov);
        Mat4 m = kDense;
        Mat4::createPerspective(fov, 1.5f, 1, 100, &m);
        EXPECT_EQ(m, kDense);
    }
}

TEST(Mat4, OrthographicMatchesHandComputedMatrices) {
    // The scales are 2 over the extent and the shifts -(sum of the bounds) / extent. For the
    // second box, x gives 2 / 4 = 0.5 and -(2 + 6) / 4 = -2, and z gives -2 / 4 = -0.5 and -(1 +
    // 5) / 4 = -1.5.
    const struct {
        const char* name;
        float left, right, bottom, top, zNear, zFar;
        float expected[16];
    } rows[] = {
        {"2D screen",
         0,
         960,
         0,
         640,
         -1024,
         1024,
         {2.0f / 960, 0, 0, 0, 0, 2.0f / 640, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1}},
        {"off centre",
         2,
         6,
         -1,
         3,
         1,
         5,
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, -2, -0.5f, -1.5f, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Mat4 m = kDense;
        Mat4::createOrthographicOffCenter(row.left, row.right, row.bottom, row.top, row.zNear, row.zFar, &m);
        EXPECT_TRUE(mat4Near(m, Mat4(row.expected), 1e-7f));

        // The box's corners land on the corners of the unit cube.
        Vec3 low(row.left, row.bottom, -row.zNear);
        // zNear and zFar are distances along the view direction, which is -z, hence the negated
        // values in both corners.
        m.transformPoint(&low);
        EXPECT_TRUE(vec3Near(low, {-1, -1, -1}, 1e-6f));
        Vec3 high(row.right, row.top, -row.zFar);
        m.transformPoint(&high);
        EXPECT_TRUE(vec3Near(high, {1, 1, 1}, 1e-6f));
    }
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginAndTheTargetOnTheNegativeZAxis) {
    const Vec3 eye(3, 4, 5);
    const Vec3 target(1, 1, 1);
    Mat4 view;
    Mat4::createLookAt(eye, target, Vec3::UNIT_Y, &view);

    Vec3 eyeInView = eye;
    view.transformPoint(&eyeInView);
    EXPECT_TRUE(vec3Near(eyeInView, Vec3::ZERO, 1e-5f));

    Vec3 targetInView = target;
    view.transformPoint(&targetInView);
    // The eye and the target differ by (2, 3, 4), so the target lands at z = -sqrt(29), about
    // -5.39: in front means negative z.
    EXPECT_TRUE(vec3Near(targetInView, {0, 0, -eye.distance(target)}, 1e-5f));

    // Up stays up: a point above the target is above it in view space too.
    Vec3 above(1, 2, 1);
    view.transformPoint(&above);
    EXPECT_GT(above.y, 0.0f);
    // A view matrix only turns and moves, so its determinant is 1; a side axis pointing the wrong
    // way would make it -1.
    EXPECT_NEAR(view.determinant(), 1.0f, 1e-5f);

    Mat4 fromFloats;
    Mat4::createLookAt(3, 4, 5, 1, 1, 1, 0, 1, 0, &fromFloats);
    EXPECT_EQ(fromFloats, view);
}

TEST(Mat4, DecomposeReturnsTheScaleRotationAndTranslationItWasBuiltFrom) {
    // A matrix does not tell which axis was mirrored, as a turn can trade one mirror for another.
    // The negative row has its sign on z, where decompose puts it back.
    const struct {
        const char* name;
        Vec3 scale;
        Vec3 axis;
        float angle;
        Vec3 translation;
    } rows[] = {
        {"general", {2, 3, 4}, {1, 2, 3}, 0.7f, {5, -6, 7}},
        {"negative z scale", {2, 3, -4}, {1, 2, 3}, 0.7f, {5, -6, 7}},
        {"no rotation", {1, 1, 1}, {0, 0, 1}, 0.0f, {1, 2, 3}},
        // Half turns leave a trace of 0 and take the largest-diagonal paths.
        {"half turn about x", {1, 2, 3}, {1, 0, 0}, kPi, {0, 0, 0}},
        {"half turn about y", {1, 2, 3}, {0, 1, 0}, kPi, {0, 0, 0}},
        {"half turn about z", {1, 2, 3}, {0, 0, 1}, kPi, {0, 0, 0}},
        {"half turn about x + y", {1, 1, 1}, {1, 1, 0}, kPi, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Quaternion q(row.axis, row.angle);
        Mat4 m;
        // Translation, rotation, scale, in this order, so that the scale acts first on a point.
        // Decomposing relies on that: each column's length is then the scale of its axis.
        Mat4::createTranslation(row.translation, &m);
        m.rotate(q);
        m.scale(row.scale);

        Vec3 scale;
        Quaternion rotation(9, 9, 9, 9);
        Vec3 translation;
        // Stops the test on failure, because the outputs checked below would not hold results.
        ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
        EXPECT_TRUE(vec3Near(scale, row.scale, 1e-5f));
        // A quaternion and its negative describe the same rotation, so the two are compared as
        // rotations and not component by component.
        EXPECT_TRUE(sameRotation(rotation, q, 1e-5f));
        EXPECT_TRUE(vec3Near(translation, row.translation, 1e-6f));

        Quaternion only;
        EXPECT_TRUE(m.getRotation(&only));
        // Both calls must take the same path to the rotation, so this comparison has no tolerance.
        EXPECT_EQ(only, rotation);
    }
}

TEST(Mat4, DecomposeOfTheZeroMatrixHasNoRotation) {
    const Quaternion untouched(9, 9, 9, 9);
    Quaternion rotation = untouched;
    Vec3 scale(5, 5, 5);
    // Axes of zero length cannot be normalised, so there is no rotation to return and the output
    // keeps its old value. The scale is still written, and the null pointer marks a part that is
    // not wanted.
    EXPECT_FALSE(Mat4::ZERO.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(rotation, untouched);
    EXPECT_EQ(scale, Vec3::ZERO);

    Vec3 translation(5, 5, 5);
    // Without a request for the rotation, the zero matrix decomposes successfully, as its scale
    // and translation are well defined.
    EXPECT_TRUE(Mat4::ZERO.decompose(nullptr, nullptr, &translation));
    EXPECT_EQ(translation, Vec3::ZERO);
    EXPECT_TRUE(Mat4::ZERO.decompose(&scale, nullptr, nullptr));
}

} // namespace
} // namespace tessel
