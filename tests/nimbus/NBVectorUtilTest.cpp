// The perpendicular of a direction and the random spread of a direction.
#include "nimbus/core/NBVectorUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tessel::test {
namespace {

// The expected vectors fit a normalized cross product with the Y axis, and with the X axis for a
// direction along Y: (-3, 0, 0) x (0, 1, 0) = (0, 0, -3), scaled to (0, 0, -1). A zero direction
// has no perpendicular and must give zero, not NaN from dividing by its length.
TEST(NBVectorUtil, APerpendicularIsAUnitVectorAtRightAngles) {
    struct Row {
        Vec3 v;
        Vec3 expected;
    };
    const Row rows[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, -1}},
        {{-3, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.v.x << " " << row.v.y << " " << row.v.z);
        const Vec3 p = NBVectorUtil::perpendicular(row.v);
        EXPECT_NEAR(p.x, row.expected.x, 1e-6f);
        EXPECT_NEAR(p.y, row.expected.y, 1e-6f);
        EXPECT_NEAR(p.z, row.expected.z, 1e-6f);
    }
    // No exact vector is expected here, since a slanted direction has many perpendiculars; unit
    // length and a zero dot product define a valid one.
    const Vec3 p = NBVectorUtil::perpendicular({1, 2, 3});
    EXPECT_NEAR(p.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3::dot(p, {1, 2, 3}), 0.0f, 1e-5f);
}

TEST(NBVectorUtil, ARandomDeviantTurnsTheDirectionByTheAngleKeepingItsLength) {
    std::srand(3);
    const Vec3 direction{0.0f, 2.0f, 0.0f};
    EXPECT_EQ(NBVectorUtil::randomDeviant(direction, Vec3::ZERO, 0.0f), direction);
    for (float angle : {0.3f, float(std::numbers::pi / 2)}) {
        for (const Vec3& up : {Vec3::ZERO, Vec3{1, 0, 0}}) {
            const Vec3 turned = NBVectorUtil::randomDeviant(direction, up, angle);
            EXPECT_NEAR(turned.length(), 2.0f, 1e-5f);
            // Both vectors have length 2, so the dot product is 4 times the cosine: for 0.3
            // radians about 3.82 / 4 = 0.955.
            const float cosine = Vec3::dot(turned, direction) / 4.0f;
            EXPECT_NEAR(cosine, std::cos(angle), 1e-5f);
        }
    }
    // The axis is drawn at random: two draws turn different ways.
    const Vec3 first = NBVectorUtil::randomDeviant(direction, Vec3::ZERO, 0.5f);
    const Vec3 second = NBVectorUtil::randomDeviant(direction, Vec3::ZERO, 0.5f);
    // The angle must not be zero here, or both draws would return the direction itself.
    EXPECT_NE(first, second);
}

TEST(NBVectorUtil, RotatesByTheQuaternionsMatrix) {
    // A quarter turn about Z takes X to Y. The float sine and cosine are rounded, hence the
    // tolerances, while the identity below must be exact.
    const Quaternion quarterTurnAboutZ(Vec3::UNIT_Z, float(std::numbers::pi / 2));
    const Vec3 turned = NBVectorUtil::rotate(quarterTurnAboutZ, {1, 0, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_EQ(NBVectorUtil::rotate(Quaternion(), {1, 2, 3}), (Vec3{1, 2, 3}));
}

} // namespace
} // namespace tessel::test
