/*
 * Checks that rectangles are closed, so points on an edge are contained and rectangles that only
 * touch still intersect. It also covers equality within float epsilon, derived edges and
 * midpoints, and the union.
 */
#include "math/Rect.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// Tests that used strict comparisons or a half-open range would fail the corner and edge rows.
TEST(Rect, ContainsPointCountsAllFourEdges) {
    const Rect r(0, 0, 10, 10);
    const struct {
        const char* name;
        Vec2 point;
        bool expected;
    } rows[] = {
        {"far corner", {10, 10}, true}, {"origin", {0, 0}, true},
        {"right edge", {10, 5}, true},  {"top edge", {5, 10}, true},
        {"inside", {5, 5}, true},       {"past the right edge", {10.001f, 5}, false},
        {"below", {5, -0.001f}, false}, {"left", {-1, 5}, false},
        {"above", {5, 10.001f}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(r.containsPoint(row.point), row.expected);
    }
}

TEST(Rect, IntersectsRectIncludingTouchingEdgesAndCorners) {
    const Rect r(0, 0, 10, 10);
    const struct {
        const char* name;
        Rect other;
        bool expected;
    } rows[] = {
        {"touching at the corner", {10, 10, 5, 5}, true},
        {"touching the right edge", {10, 0, 5, 10}, true},
        {"touching the top edge", {2, 10, 3, 3}, true},
        {"touching the left edge", {-5, 2, 5, 3}, true},
        {"touching the bottom edge", {2, -3, 3, 3}, true},
        {"overlapping", {5, 5, 10, 10}, true},
        {"inside", {2, 2, 1, 1}, true},
        {"around", {-5, -5, 20, 20}, true},
        {"just right of it", {10.001f, 0, 5, 5}, false},
        {"just above it", {0, 10.001f, 5, 5}, false},
        {"left of it", {-6, 0, 5, 5}, false},
        {"below it", {0, -6, 5, 5}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(r.intersectsRect(row.other), row.expected);
        // Swapping the operands must not change the answer, so each row covers both directions.
        EXPECT_EQ(row.other.intersectsRect(r), row.expected);
    }
}

TEST(Rect, EqualsComparesOriginAndSizeWithinFloatEpsilon) {
    const Rect r(1, 2, 3, 4);
    EXPECT_TRUE(r.equals({1 + 1e-8f, 2, 3, 4 - 1e-7f}));
    // 1.000001f lies about eight float steps above 1, well beyond the epsilon of roughly 1.2e-7.
    EXPECT_FALSE(r.equals({1.000001f, 2, 3, 4}));
    EXPECT_FALSE(r.equals({1, 2, 3.000001f, 4}));
    EXPECT_TRUE(Rect().equals(Rect::ZERO));
}

TEST(Rect, EdgesMidpointsAndUnion) {
    const Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.getMinX(), 1);
    EXPECT_EQ(r.getMidX(), 3);
    EXPECT_EQ(r.getMaxX(), 5);
    EXPECT_EQ(r.getMinY(), 2);
    EXPECT_EQ(r.getMidY(), 5);
    EXPECT_EQ(r.getMaxY(), 8);
    // In x the union runs from -1 to 5, width 6; in y from 2 to 13, height 11.
    EXPECT_TRUE(r.unionWithRect({-1, 3, 1, 10}).equals({-1, 2, 6, 11}));

    // Negative sizes are kept as given.
    const Rect flipped(5, 5, -2, -3);
    EXPECT_EQ(flipped.size.width, -2);
    // The maximum is origin plus width, 5 - 2 = 3, so with a negative width it lies below the
    // minimum.
    EXPECT_EQ(flipped.getMaxX(), 3);
}

} // namespace
} // namespace tessel
