/*
 * Checks Vec3's products, length functions and subtraction, using small whole numbers where
 * possible so that float arithmetic brings in no rounding.
 */
#include "math/Vec3.h"

#include <gtest/gtest.h>

#include "MathExpect.h"

namespace tessel {
namespace {

using test::vec3Near;

TEST(Vec3, CrossIsRightHandedAndMayWriteIntoAnOperand) {
    const struct {
        Vec3 a;
        Vec3 b;
        Vec3 expected;
    } rows[] = {
        {Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z},  {Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3::UNIT_X},
        {Vec3::UNIT_Y, Vec3::UNIT_X, -Vec3::UNIT_Z}, {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.a.x << "," << row.a.y << "," << row.a.z);
        Vec3 out;
        Vec3::cross(row.a, row.b, &out);
        EXPECT_EQ(out, row.expected);

        // Output and first operand are the same object here. For (1, 2, 3) x (4, 5, 6), storing x
        // = -3 before computing y would give 3*4 - (-3)*6 = 30 instead of 6, so the operands must
        // be read before the result is written.
        Vec3 aliased = row.a;
        Vec3::cross(aliased, row.b, &aliased);
        EXPECT_EQ(aliased, row.expected);

        Vec3 member = row.a;
        member.cross(row.b);
        EXPECT_EQ(member, row.expected);
    }
}

TEST(Vec3, NormalizeDotDistanceAndSubtract) {
    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero, Vec3::ZERO);

    Vec3 v(0.0f, 3.0f, 4.0f);
    v.normalize();
    EXPECT_TRUE(vec3Near(v, {0.0f, 0.6f, 0.8f}, 1e-6f));

    Vec3 tiny(1e-38f, 0.0f, 0.0f);
    tiny.normalize();
    EXPECT_EQ(tiny, Vec3(1e-38f, 0.0f, 0.0f));

    EXPECT_FLOAT_EQ(Vec3::dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot({4, -5, 6}), 12.0f);
    // The offset is (2, 3, 6), and sqrt(4 + 9 + 36) = 7.
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).distance({3, 5, 9}), 7.0f);

    Vec3 difference;
    Vec3::subtract({5, 7, 9}, {1, 2, 3}, &difference);
    EXPECT_EQ(difference, Vec3(4, 5, 6));
}

} // namespace
} // namespace tessel
