/*
 * Runs Vec2's geometry through tables of inputs and expected results, each row traced by its name
 * or coordinates so that a failure tells which one broke. Computed points are compared within a
 * small tolerance through vec2Near, while exact comparison is kept for floats that must be snapped
 * to zero or left unwritten. The tests share no state and can run in any order.
 */
#include "math/Vec2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"

namespace tessel {
namespace {

using test::vec2Near;

using test::kPi;

// The two short rows lie on either side of the cut-off: 1e-10 must be scaled up to length 1, while
// 1e-38, whose square underflows to zero in a float, must not be divided by its length.
TEST(Vec2, NormalizeScalesToUnitLengthButLeavesZeroAndUnitVectors) {
    const struct {
        const char* name;
        Vec2 input;
        Vec2 expected;
    } rows[] = {
        {"zero stays zero", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"3-4-5", {3.0f, 4.0f}, {0.6f, 0.8f}},
        {"unit x is not touched", {1.0f, 0.0f}, {1.0f, 0.0f}},
        {"negative", {0.0f, -5.0f}, {0.0f, -1.0f}},
        {"below the tiny length stays", {1e-38f, 0.0f}, {1e-38f, 0.0f}},
        {"short but above the tiny length", {1e-10f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // normalize works in place, so it gets a copy; getNormalized below still needs the row's
        // original input.
        Vec2 v = row.input;
        v.normalize();
        EXPECT_TRUE(vec2Near(v, row.expected, 1e-6f));
        EXPECT_TRUE(vec2Near(row.input.getNormalized(), row.expected, 1e-6f));
    }
    EXPECT_FLOAT_EQ(Vec2(3.0f, 4.0f).length(), 5.0f);
    // The offset is (3, 4), so the distance is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(Vec2(1.0f, 1.0f).distance({4.0f, 5.0f}), 5.0f);
}

// FLT_EPSILON is about 1.19e-7. Floats lie much closer together near 0 than near 1, so the rows
// that probe just below the limit and exactly on it start from zero.
TEST(Vec2, EqualsAllowsLessThanFloatEpsilonPerCoordinate) {
    const struct {
        Vec2 a;
        Vec2 b;
        bool expected;
    } rows[] = {
        {{1.0f, 1.0f}, {1.0f + 1e-8f, 1.0f}, true},
        {{1.0f, 1.0f}, {1.000001f, 1.0f}, false},
        {{1.0f, 1.0f}, {1.0f, 1.000001f}, false},
        {{0.0f, 0.0f}, {1e-7f, -1e-7f}, true},
        // Exactly FLT_EPSILON apart is not "less than".
        {{0.0f, 0.0f}, {FLT_EPSILON, 0.0f}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << row.a.x << ", " << row.a.y << ") vs (" << row.b.x << ", " << row.b.y << ")");
        EXPECT_EQ(row.a.equals(row.b), row.expected);
        EXPECT_EQ(row.b.equals(row.a), row.expected);
    }
}

// The sign follows the order of the operands: swapping the vectors of the first row turns pi/2
// into -pi/2.
TEST(Vec2, GetAngleIsSignedCounterClockwiseAndSnapsTinyAnglesToZero) {
    const struct {
        const char* name;
        Vec2 from;
        Vec2 to;
        float expected;
    } rows[] = {
        {"x to y", {1.0f, 0.0f}, {0.0f, 1.0f}, kPi / 2},
        {"y to x", {0.0f, 1.0f}, {1.0f, 0.0f}, -kPi / 2},
        {"lengths do not matter", {3.0f, 0.0f}, {0.0f, 5.0f}, kPi / 2},
        {"same direction", {1.0f, 0.0f}, {2.0f, 0.0f}, 0.0f},
        {"tiny angle", {1.0f, 0.0f}, {1.0f, 1e-8f}, 0.0f},
        {"45 degrees", {1.0f, 0.0f}, {1.0f, 1.0f}, kPi / 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.from.getAngle(row.to), row.expected, 1e-6f);
    }
    // The table's tolerance of 1e-6 would also accept an unsnapped angle of 1e-8, so the zero
    // results are checked again exactly.
    EXPECT_EQ(Vec2(1.0f, 0.0f).getAngle({2.0f, 0.0f}), 0.0f);
    EXPECT_EQ(Vec2(1.0f, 0.0f).getAngle({1.0f, 1e-8f}), 0.0f);
}

// In the quarter turn the offset from the pivot, (1, 0), becomes (0, 1); adding the pivot (1, 1)
// back gives (1, 2).
TEST(Vec2, RotateByAngleTurnsCounterClockwiseAboutThePivot) {
    const struct {
        const char* name;
        Vec2 point;
        Vec2 pivot;
        float angle;
        Vec2 expected;
    } rows[] = {
        {"quarter turn", {2.0f, 1.0f}, {1.0f, 1.0f}, kPi / 2, {1.0f, 2.0f}},
        {"half turn", {2.0f, 1.0f}, {1.0f, 1.0f}, kPi, {0.0f, 1.0f}},
        {"clockwise", {2.0f, 1.0f}, {1.0f, 1.0f}, -kPi / 2, {1.0f, 0.0f}},
        {"no turn", {2.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, {2.0f, 1.0f}},
        {"the pivot itself", {1.0f, 1.0f}, {1.0f, 1.0f}, 1.0f, {1.0f, 1.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(vec2Near(row.point.rotateByAngle(row.pivot, row.angle), row.expected, 1e-6f));
    }
}

// s runs along a to b and t along c to d, and neither is limited to 0..1. In the second row s = 2
// gives (0, 0) + 2 * (1, 0) = (2, 0), beyond b, and t = 0.5 gives (2, -1) + 0.5 * (0, 2), the same
// point.
TEST(Vec2, IsLineIntersectGivesBothParametersOrFalse) {
    const struct {
        const char* name;
        Vec2 a, b, c, d;
        bool expected;
        float s, t;
    } rows[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {"lines meet beyond the segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, true, 2.0f, 0.5f},
        {"parallel", {0, 0}, {1, 1}, {0, 1}, {1, 2}, false, 0, 0},
        {"the same line", {0, 0}, {1, 1}, {2, 2}, {3, 3}, false, 0, 0},
        {"a equals b", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, 0, 0},
        {"c equals d", {0, 0}, {2, 2}, {3, 1}, {3, 1}, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A start value that no row expects, so a write on the false path would show.
        float s = -99.0f;
        float t = -99.0f;
        EXPECT_EQ(Vec2::isLineIntersect(row.a, row.b, row.c, row.d, &s, &t), row.expected);
        if (row.expected) {
            EXPECT_FLOAT_EQ(s, row.s);
            EXPECT_FLOAT_EQ(t, row.t);
            // Both parameters name the same point.
            EXPECT_TRUE(vec2Near(row.a + (row.b - row.a) * s, row.c + (row.d - row.c) * t, 1e-5f));
        } else {
            EXPECT_EQ(s, -99.0f);
            EXPECT_EQ(t, -99.0f);
        }
    }

    // Either output may be left out.
    float t = 0.0f;
    EXPECT_TRUE(Vec2::isLineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}, nullptr, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(Vec2::isLineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
}

} // namespace
} // namespace tessel
