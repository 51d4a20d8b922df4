/*
 * Checks Size's tolerant comparison and its arithmetic, whose finite results are themselves judged
 * through equals.
 */
#include "math/Size.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/Vec2.h"

namespace tessel {
namespace {

TEST(Size, EqualsNeedsEachDifferenceStrictlyBelowFloatEpsilon) {
    const struct {
        const char* name;
        Size a;
        Size b;
        bool expected;
    } rows[] = {
        {"2^-24 apart", {0.25f, 1}, {0.25f + 0x1p-24f, 1}, true},
        {"the next float above 1", {1, 1}, {std::nextafter(1.0f, 2.0f), 1}, false},
        {"heights 2^-23 apart", {5, 0}, {5, 0x1p-23f}, false},
        {"large sizes a last bit apart", {1e6f, 1e6f}, {std::nextafter(1e6f, 2e6f), 1e6f}, false},
        {"the same", {3, 4}, {3, 4}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.equals(row.b), row.expected);
        // Swapped operands must give the same answer.
        EXPECT_EQ(row.b.equals(row.a), row.expected);
    }
}

TEST(Size, ArithmeticAndConversion) {
    EXPECT_TRUE((Size(3, 4) + Size(1, 2)).equals({4, 6}));
    EXPECT_TRUE((Size(3, 4) - Size(1, 2)).equals({2, 2}));
    EXPECT_TRUE((Size(3, 4) * 2).equals({6, 8}));
    EXPECT_TRUE((Size(3, 4) / 2).equals({1.5f, 2}));
    // Division by zero is not checked.
    EXPECT_TRUE(std::isinf((Size(3, 4) / 0.0f).width));
    EXPECT_TRUE(Size(Vec2(7, 8)).equals({7, 8}));
    EXPECT_TRUE(Size().equals(Size::ZERO));
}

} // namespace
} // namespace tessel
