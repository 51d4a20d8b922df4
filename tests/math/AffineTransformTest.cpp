/*
 * Checks the 2D affine functions against hand-worked results, against applying their steps one
 * after another, and against the Mat4 forms. A transform holds the image of the x axis in (a, b),
 * that of the y axis in (c, d) and the shift in (tx, ty), so x' = a x + c y + tx and y' = b x + d
 * y + ty. Composed transforms are mainly judged by where they send points, which pins down the
 * order of the steps without fixing the arithmetic inside.
 */
#include "math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"
#include "math/Mat4.h"

namespace tessel {
namespace {

using test::vec2Near;

using test::kPi;

// The angle is in radians and positive turns are counter-clockwise: a quarter turn takes (1, 0) to
// (0, 1).
AffineTransform rotationOf(float angle) {
    return affineTransformRotate(AffineTransform::IDENTITY, angle);
}

AffineTransform translationOf(float tx, float ty) {
    return affineTransformTranslate(AffineTransform::IDENTITY, tx, ty);
}

::testing::AssertionResult nearIdentity(const AffineTransform& t, float tolerance) {
    // The identity is subtracted, so six values near 0 mean a match.
    const float values[6] = {t.a - 1, t.b, t.c, t.d - 1, t.tx, t.ty};
    for (const float v : values) {
        // Written as a negated "at most" so that NaN fails too; with "greater than" a NaN would
        // pass as the identity.
        if (!(std::fabs(v) <= tolerance)) {
            return ::testing::AssertionFailure() << "(" << t.a << ", " << t.b << ", " << t.c << ", " << t.d
                                                 << ", " << t.tx << ", " << t.ty << ") is not the identity";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(AffineTransform, AppliesToAPointAsAxesPlusTranslation) {
    const AffineTransform t(2, 1, -1, 3, 5, 7);
    // (2 * 1 - 1 * 2 + 5, 1 * 1 + 3 * 2 + 7)
    EXPECT_EQ(pointApplyAffineTransform({1, 2}, t), Vec2(5, 14));
    EXPECT_EQ(pointApplyAffineTransform({1, 2}, AffineTransform::IDENTITY), Vec2(1, 2));
    // The tolerance is needed because the cosine of a float quarter turn is not exactly 0.
    EXPECT_TRUE(vec2Near(pointApplyAffineTransform({1, 0}, rotationOf(kPi / 2)), {0, 1}, 1e-7f));
}

TEST(AffineTransform, TranslateAndRotateApplyBeforeTheTransform) {
    const AffineTransform base(2, 1, -1, 3, 5, 7);
    const Vec2 points[] = {{0, 0}, {1, 2}, {-3, 0.5f}};
    for (const Vec2& p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        // The new step acts on the point before base does: (1, 2) moves to (4, -2), which base
        // sends to (15, 5). Adding the shift after base would give (8, 10) instead.
        EXPECT_TRUE(vec2Near(pointApplyAffineTransform(p, affineTransformTranslate(base, 3, -4)),
                             pointApplyAffineTransform(p + Vec2(3, -4), base), 1e-5f));
        EXPECT_TRUE(vec2Near(pointApplyAffineTransform(p, affineTransformRotate(base, 0.7f)),
                             pointApplyAffineTransform(p.rotateByAngle(Vec2::ZERO, 0.7f), base), 1e-5f));
    }
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    const AffineTransform t1(2, 1, -1, 3, 5, 7);
    const AffineTransform t2 = affineTransformTranslate(rotationOf(0.4f), -2, 1);
    const Vec2 p(1.5f, -2.5f);
    // The first argument acts first, the opposite of the matrix product, where the right-hand
    // factor does. Here t1 sends (1.5, -2.5) to (10.5, 1), and t2 then works on that.
    EXPECT_TRUE(vec2Near(pointApplyAffineTransform(p, affineTransformConcat(t1, t2)),
                         pointApplyAffineTransform(pointApplyAffineTransform(p, t1), t2), 1e-5f));
}

TEST(AffineTransform, InverseUndoesARotationAndTranslation) {
    const struct {
        float angle;
        float tx, ty;
    } rows[] = {{kPi / 2, 10, -5}, {0.3f, 0, 0}, {-2.5f, 100, 200}, {kPi, -1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        // Turns about the origin first and shifts second, so the inverse has to shift back before
        // it turns back; negating the parts separately would not undo it unless the shift is zero.
        const AffineTransform t = affineTransformConcat(rotationOf(row.angle), translationOf(row.tx, row.ty));
        const AffineTransform inverse = affineTransformInvert(t);
        // Translations of a few hundred points keep about 1e-5 of float rounding.
        EXPECT_TRUE(nearIdentity(affineTransformConcat(inverse, t), 1e-4f));
        EXPECT_TRUE(nearIdentity(affineTransformConcat(t, inverse), 1e-4f));
    }

    // A singular transform is not detected: its inverse is not finite.
    const AffineTransform singular = affineTransformInvert({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(AffineTransform, RectangleBoundsFollowTheTransformedCorners) {
    // The result is the upright box around the four moved corners. The quarter turn sends (2, 1)
    // to (-1, 2), so a 2 by 1 rectangle becomes 1 by 2. The mirror swaps the left and right edges,
    // x from 1 to 3 becoming -3 to -1, and the width must still come out positive.
    const struct {
        const char* name;
        Rect rect;
        AffineTransform t;
        Rect expected;
    } rows[] = {
        {"quarter turn", {0, 0, 2, 1}, rotationOf(kPi / 2), {-1, 0, 1, 2}},
        {"scale and move", {1, 1, 2, 2}, {2, 0, 0, 3, 10, 20}, {12, 23, 4, 6}},
        {"mirror", {1, 0, 2, 1}, {-1, 0, 0, 1, 0, 0}, {-3, 0, 2, 1}},
        {"45 degrees",
         {0, 0, 1, 1},
         rotationOf(kPi / 4),
         {-std::sqrt(0.5f), 0, std::sqrt(2.0f), std::sqrt(2.0f)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Rect r = rectApplyAffineTransform(row.rect, row.t);
        EXPECT_NEAR(r.origin.x, row.expected.origin.x, 1e-6f);
        EXPECT_NEAR(r.origin.y, row.expected.origin.y, 1e-6f);
        EXPECT_NEAR(r.size.width, row.expected.size.width, 1e-6f);
        EXPECT_NEAR(r.size.height, row.expected.size.height, 1e-6f);
    }
}

TEST(AffineTransform, MatrixFormsAgreeWithTheAffineForms) {
    // A 2D transform with z parts that the affine form drops.
    Mat4 m;
    Mat4::createTranslation(4, -3, 9, &m);
    m.rotate(Quaternion(Vec3::UNIT_Z, 0.6f));
    m.scale(2, 0.5f, 7);

    AffineTransform t;
    matrixToAffineTransform(m, &t);
    // Elements are stored column by column: 0 and 1 hold the image of x, 4 and 5 that of y, 12 and
    // 13 the shift. They are copied, so exact equality is right here.
    EXPECT_EQ(t.a, m.m[0]);
    EXPECT_EQ(t.b, m.m[1]);
    EXPECT_EQ(t.c, m.m[4]);
    EXPECT_EQ(t.d, m.m[5]);
    EXPECT_EQ(t.tx, m.m[12]);
    EXPECT_EQ(t.ty, m.m[13]);

    const Vec2 p(1.5f, -2);
    // The turn is about z alone, so the z scale of 7 and the z shift of 9 cannot reach x or y, and
    // both forms must agree.
    EXPECT_TRUE(vec2Near(pointApplyTransform(p, m), pointApplyAffineTransform(p, t), 1e-5f));

    const Rect r(1, 2, 3, 4);
    const Rect viaMatrix = rectApplyTransform(r, m);
    const Rect viaAffine = rectApplyAffineTransform(r, t);
    EXPECT_TRUE(vec2Near(viaMatrix.origin, viaAffine.origin, 1e-5f));
    EXPECT_NEAR(viaMatrix.size.width, viaAffine.size.width, 1e-5f);
    EXPECT_NEAR(viaMatrix.size.height, viaAffine.size.height, 1e-5f);
}

} // namespace
} // namespace tessel
