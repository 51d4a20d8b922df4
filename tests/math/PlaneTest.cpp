/*
 * Checks that a plane divides both its normal and its distance by the normal's length, and that a
 * point's side follows the sign of dot(normal, point) - dist.
 */
#include "math/Plane.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

TEST(Plane, StoresANormalisedPlaneAndTellsTheSideOfAPoint) {
    Plane plane;
    EXPECT_EQ(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.dist, 0.0f);

    plane.initPlane(Vec3(0, 0, 2), 4);
    EXPECT_EQ(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.dist, 2.0f);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, 3)), PointSide::FrontPlane);
    EXPECT_EQ(plane.getSide(Vec3(5, -7, 2)), PointSide::InPlane);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, 1)), PointSide::BehindPlane);

    // The length is 5, so -10 becomes -2, and the origin gives 0 - (-2) = 2, in front.
    plane.initPlane(Vec3(3, 4, 0), -10);
    EXPECT_FLOAT_EQ(plane.normal.x, 0.6f);
    EXPECT_FLOAT_EQ(plane.normal.y, 0.8f);
    EXPECT_FLOAT_EQ(plane.dist, -2.0f);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, 0)), PointSide::FrontPlane);
}

} // namespace
} // namespace tessel
