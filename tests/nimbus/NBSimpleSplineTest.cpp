// The Hermite spline: passing through its points at even parameters, closed splines, tangents, and
// parameters or indices outside the points.
#include "nimbus/core/NBSimpleSpline.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/LogCapture.h"

namespace tessel::test {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

NBSimpleSpline arch() {
    NBSimpleSpline spline;
    spline.addPoint({0, 0, 0});
    spline.addPoint({1, 1, 0});
    spline.addPoint({2, 0, 0});
    return spline;
}

TEST(NBSimpleSpline, PassesThroughItsPointsAtEvenParameters) {
    const NBSimpleSpline spline = arch();
    EXPECT_EQ(spline.getNumPoints(), 3u);
    struct Row {
        float t;
        Vec3 expected;
    };
    for (const Row& row : {Row{0.0f, {0, 0, 0}}, Row{0.5f, {1, 1, 0}}, Row{1.0f, {2, 0, 0}}}) {
        SCOPED_TRACE(row.t);
        expectNear(spline.interpolate(row.t), row.expected);
    }
    // The Hermite curve of the first segment at its middle: (p0 + p1) / 2 + (m0 - m1) / 8, with the
    // tangents m0 = (0.5, 0.5, 0) and m1 = (1, 0, 0).
    expectNear(spline.interpolate(0.25f), {0.5f - 0.0625f, 0.5f + 0.0625f, 0.0f});
    expectNear(spline.interpolate(0u, 0.5f), spline.interpolate(0.25f));
    expectNear(spline.getTangents()[1], {1, 0, 0});
}

TEST(NBSimpleSpline, ClampsItsParameterAndItsSegment) {
    const NBSimpleSpline spline = arch();
    expectNear(spline.interpolate(-3.0f), {0, 0, 0});
    expectNear(spline.interpolate(7.0f), {2, 0, 0});
    expectNear(spline.interpolate(std::numeric_limits<float>::quiet_NaN()), {0, 0, 0});
    // From the last point, or an index past it: the last point.
    expectNear(spline.interpolate(2u, 0.5f), {2, 0, 0});
    expectNear(spline.interpolate(40u, 0.5f), {2, 0, 0});
    expectNear(spline.interpolate(1u, 1.0f), {2, 0, 0});

    const NBSimpleSpline empty;
    expectNear(empty.interpolate(0.5f), {0, 0, 0});
    expectNear(empty.interpolate(0u, 0.5f), {0, 0, 0});

    NBSimpleSpline single;
    single.addPoint({3, 4, 5});
    for (float t : {0.0f, 0.3f, 1.0f}) {
        expectNear(single.interpolate(t), {3, 4, 5});
    }
}

TEST(NBSimpleSpline, AClosedSplineHasEqualEndTangents) {
    NBSimpleSpline spline;
    for (const Vec3& point : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 0, 0}}) {
        spline.addPoint(point);
    }
    ASSERT_EQ(spline.getTangents().size(), 4u);
    EXPECT_EQ(spline.getTangents().front(), spline.getTangents().back());
    // Tangent 0 of a closed spline comes from the points around the seam: 0.5 (p1 - p2).
    expectNear(spline.getTangents().front(), {0.0f, -0.5f, 0.0f});

    // Open: tangent 0 is half the first step.
    const NBSimpleSpline open = arch();
    expectNear(open.getTangents().front(), {0.5f, 0.5f, 0.0f});
    expectNear(open.getTangents().back(), {0.5f, -0.5f, 0.0f});
}

TEST(NBSimpleSpline, KeepsItsTangentsUntilAskedWhenAutomaticTangentsAreOff) {
    NBSimpleSpline spline;
    spline.setAutoCalculate(false);
    spline.addPoint({0, 0, 0});
    spline.addPoint({2, 0, 0});
    EXPECT_TRUE(spline.getTangents().empty());
    expectNear(spline.interpolate(0.5f), {1, 0, 0});
    spline.recalcTangents();
    EXPECT_EQ(spline.getTangents().size(), 2u);

    LogCapture capture;
    expectNear(spline.getPoint(5), {0, 0, 0});
    EXPECT_TRUE(capture.sawLineContaining("nimbus: spline point 5 asked of a spline of 2 points"));
    spline.clear();
    EXPECT_EQ(spline.getNumPoints(), 0u);
    EXPECT_TRUE(spline.getTangents().empty());
}

} // namespace
} // namespace tessel::test
