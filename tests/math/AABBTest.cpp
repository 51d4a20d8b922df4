/*
 * Checks the axis-aligned box: how it grows from empty, which points and boxes count as touching
 * it, and what a matrix does to it. The tests share the constant kUnit and copy it before changing
 * it.
 */
#include "math/AABB.h"

#include <gtest/gtest.h>

#include "math/Mat4.h"
#include "math/MathExpect.h"

namespace tessel {
namespace {

using test::vec3Near;

const AABB kUnit(Vec3(0, 0, 0), Vec3(1, 1, 1));

// An empty box has its minimum above its maximum, so the first box merged in replaces both bounds
// without a special case, as long as its coordinates lie within 99999 of zero.
TEST(AABB, TheEmptyBoxTakesTheShapeOfWhatIsAddedToIt) {
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.min, Vec3(99999, 99999, 99999));
    EXPECT_EQ(box.max, Vec3(-99999, -99999, -99999));
    box.merge(kUnit);
    EXPECT_EQ(box.min, kUnit.min);
    EXPECT_EQ(box.max, kUnit.max);

    AABB grown;
    const Vec3 points[] = {{3, -1, 2}, {-4, 5, 0}, {1, 1, 7}};
    // A count of 0 must leave the box empty even though the pointer is valid.
    grown.updateMinMax(points, 0);
    EXPECT_TRUE(grown.isEmpty());
    grown.updateMinMax(points, 3);
    // The bounds are taken per axis and need not be one of the points: x comes from the second
    // point, y from the first, and z from the second.
    EXPECT_EQ(grown.min, Vec3(-4, -1, 0));
    EXPECT_EQ(grown.max, Vec3(3, 5, 7));
    grown.reset();
    EXPECT_TRUE(grown.isEmpty());
}

TEST(AABB, ContainsItsBoundsAndIntersectsBoxesItTouches) {
    EXPECT_TRUE(kUnit.containPoint(Vec3(1, 1, 1)));
    EXPECT_TRUE(kUnit.containPoint(Vec3(0, 0.5f, 1)));
    EXPECT_FALSE(kUnit.containPoint(Vec3(1.0001f, 0.5f, 0.5f)));
    EXPECT_FALSE(kUnit.containPoint(Vec3(0.5f, -0.0001f, 0.5f)));

    const struct {
        const char* name;
        AABB other;
        bool intersects;
    } rows[] = {
        {"sharing a face", AABB(Vec3(1, 0, 0), Vec3(2, 1, 1)), true},
        {"inside", AABB(Vec3(0.2f, 0.2f, 0.2f), Vec3(0.3f, 0.3f, 0.3f)), true},
        {"enclosing", AABB(Vec3(-1, -1, -1), Vec3(2, 2, 2)), true},
        {"beside in x", AABB(Vec3(1.5f, 0, 0), Vec3(2, 1, 1)), false},
        {"overlapping in x and y only", AABB(Vec3(0.5f, 0.5f, 2), Vec3(2, 2, 3)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kUnit.intersects(row.other), row.intersects);
        // Asked both ways round, since intersection must not depend on which box is the receiver.
        EXPECT_EQ(row.other.intersects(kUnit), row.intersects);
    }
}

TEST(AABB, TransformGivesTheBoxOfTheTransformedCorners) {
    Vec3 corners[8];
    AABB(Vec3(1, 2, 3), Vec3(4, 5, 6)).getCorners(corners);
    // The order is part of the contract: four corners at the largest z from top left,
    // counter-clockwise seen from +z, then four at the smallest z starting at top right.
    const Vec3 expected[8] = {{1, 5, 6}, {1, 2, 6}, {4, 2, 6}, {4, 5, 6},
                              {4, 5, 3}, {4, 2, 3}, {1, 2, 3}, {1, 5, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i], expected[i]) << "corner " << i;
    }

    // A quarter turn about z and a shift: the unit box lands on x in [-1, 0], shifted by (10, 0, 0).
    Mat4 matrix;
    Mat4::createTranslation(10, 0, 0, &matrix);
    // rotate multiplies on the right, so corners turn first and move second: (1, 1, 1) goes to
    // (-1, 1, 1), then (9, 1, 1). The other order would put the box at y from 10 to 11.
    matrix.rotate(Quaternion(Vec3(0, 0, 1), 1.5707964f));
    AABB box = kUnit;
    box.transform(matrix);
    EXPECT_TRUE(vec3Near(box.min, Vec3(9, 0, 0), 1e-5f));
    EXPECT_TRUE(vec3Near(box.max, Vec3(10, 1, 1), 1e-5f));
}

} // namespace
} // namespace tessel
