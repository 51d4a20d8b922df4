/*
 * Checks that Vec4::clamp limits each component in place against its own pair of bounds.
 */
#include "math/Vec4.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// In the last row 0.5 is raised to 2 and then lowered to 1; lowering first would leave it at 2.
TEST(Vec4, ClampRaisesFirstThenLowers) {
    const struct {
        const char* name;
        Vec4 input;
        Vec4 min;
        Vec4 max;
        Vec4 expected;
    } rows[] = {
        {"each side", {5, -5, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 0, 0}},
        {"inside is kept", {0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0.25f, 0.5f, 0.75f, 1}},
        // With min above max, the later lowering wins.
        {"min above max gives max", {0.5f, 3, -3, 0}, {2, 2, 2, 2}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Vec4 v = row.input;
        v.clamp(row.min, row.max);
        EXPECT_EQ(v, row.expected);
    }
}

} // namespace
} // namespace tessel
