/*
 * Checks small base helpers by value: power-of-two rounding, text-to-double parsing with limits on
 * fraction digits and input length, the millisecond clock and the version text. The table-driven
 * tests loop over literal rows and put the row's input in a scoped trace, so a failure shows which
 * input broke. The tests share no state and can run in any order.
 */
#include "base/Utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/TextJoin.h"
#include "base/Version.h"

namespace tessel {
namespace {

// Zero and negative inputs give 0 rather than 1. The last rows mark the upper end: 1 << 30 is the
// largest power of two a 32-bit int holds, and (1 << 29) + 1 still rounds up to it.
TEST(NextPowerOfTwo, GivesTheSmallestPowerNotBelow) {
    const struct {
        int input;
        int expected;
    } rows[] = {{1, 1},
                {2, 2},
                {3, 4},
                {5, 8},
                {8, 8},
                {1000, 1024},
                {1024, 1024},
                {1025, 2048},
                {0, 0},
                {-1, 0},
                {-1000, 0},
                {1 << 30, 1 << 30},
                {(1 << 29) + 1, 1 << 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(nextPowerOfTwo(row.input), row.expected);
    }
}

// Surplus digits are cut, not rounded: 3.14159265358979 gives 3.1415926, where rounding would give
// 3.1415927.
TEST(TruncatedAtof, KeepsAtMostSevenFractionDigits) {
    const struct {
        const char* text;
        double expected;
    } rows[] = {{"3.14159265358979", 3.1415926}, {"2.5", 2.5}, {"12", 12.0}, {"-0.123456789", -0.1234567},
                {"1.0000001", 1.0000001},        {"", 0.0},    {"abc", 0.0}, {"7.25e3", 7.25e3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(truncatedAtof(row.text), row.expected);
    }
    EXPECT_EQ(truncatedAtof(nullptr), 0.0);
}

TEST(TruncatedAtof, ReadsOnlyTheFirst255Characters) {
    // 300 digits: only 255 of them are read, so the value is 1 followed by 254 zeros.
    const std::string digits = tessel::joinText("1", std::string(299, '0'));
    EXPECT_DOUBLE_EQ(truncatedAtof(digits.c_str()), 1e254);

    // A point beyond the buffer is never seen, so no truncation applies to text past it.
    const std::string late = std::string(250, '1') + ".123456789";
    EXPECT_DOUBLE_EQ(truncatedAtof(late.c_str()), std::strtod(late.substr(0, 255).c_str(), nullptr));
}

// Bracketing the call between two clock reads needs no tolerance; equal readings within one
// millisecond pass.
TEST(GetTimeInMilliseconds, FollowsTheSystemClock) {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t now = getTimeInMilliseconds();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(Version, IsTheEngineVersionText) {
    EXPECT_STREQ(tesselVersion(), "tessel-3.9");
}

} // namespace
} // namespace tessel
