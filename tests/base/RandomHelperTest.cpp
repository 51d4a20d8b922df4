/*
 * Checks how raw 32-bit draws become real numbers in a range, and where seeds come from. The
 * mapping is tested with fixed draws through realFromDraw and realFromDraws, so its results are
 * compared exactly, while randomReal draws from the shared engine and can only be held to its
 * bounds.
 */
#include "base/RandomHelper.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/LogCapture.h"

namespace tessel {
namespace {

TEST(RandomHelper, SharesOneEngine) {
    std::mt19937& engine = RandomHelper::getEngine();
    EXPECT_EQ(&engine, &RandomHelper::getEngine());
    const float value = RandomHelper::randomReal(2.0f, 5.0f);
    EXPECT_GE(value, 2.0f);
    // The float form may return the high bound itself, because the largest draws round up to 2^32.
    // The double form is expected to stay below its own.
    EXPECT_LE(value, 5.0f);
    const double precise = RandomHelper::randomReal(-1.0, 1.0);
    EXPECT_GE(precise, -1.0);
    EXPECT_LT(precise, 1.0);
}

TEST(RandomHelper, MapsDrawsOntoTheRange) {
    const struct {
        const char* name;
        float low;
        float high;
        uint32_t draw;
        float expected;
    } rows[] = {
        {"draw zero gives the low bound", 1.0f, 3.0f, 0u, 1.0f},
        {"half way", 1.0f, 3.0f, 0x80000000u, 2.0f},
        {"4294967168 rounds to 2^32 and gives the high bound", 1.0f, 3.0f, 4294967168u, 3.0f},
        {"the largest draw gives the high bound", 1.0f, 3.0f, 0xFFFFFFFFu, 3.0f},
        {"just below the rounding point stays below", 0.0f, 1.0f, 4294967167u, 0.99999994f},
        {"low equal to high", 7.5f, 7.5f, 123456789u, 7.5f},
        {"reversed bounds", 3.0f, 1.0f, 0x80000000u, 2.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Draw 0x80000000 is half of 2^32, so the bounds 1 and 3 give 1 + 0.5 * 2 = 2, and the
        // reversed bounds give 3 + 0.5 * (1 - 3) = 2.
        EXPECT_EQ(RandomHelper::realFromDraw(row.low, row.high, row.draw), row.expected);
    }
    EXPECT_EQ(RandomHelper::realFromDraws(1.0, 3.0, 0u, 0u), 1.0);
    EXPECT_EQ(RandomHelper::realFromDraws(0.0, 1.0, 0u, 0x80000000u), 0.5)
        << "the second draw is the high word";
    // As the low word the same draw counts 2^31 out of 2^64, which is 2^-33.
    EXPECT_EQ(RandomHelper::realFromDraws(0.0, 1.0, 0x80000000u, 0u), 0x1p-33);
    EXPECT_EQ(RandomHelper::realFromDraws(-2.0, -2.0, 99u, 77u), -2.0);
}

TEST(RandomHelper, SeedsFromEntropyAndFallsBackWhenTheSourceIsMissing) {
    // Two seeds from the system source agree only by a 1 in 2^32 chance.
    EXPECT_NE(RandomHelper::seedFrom(RandomHelper::kEntropySource),
              RandomHelper::seedFrom(RandomHelper::kEntropySource));

    test::LogCapture capture;
    const uint32_t first = RandomHelper::seedFrom("no-such-entropy-source");
    const uint32_t second = RandomHelper::seedFrom("no-such-entropy-source");
    EXPECT_TRUE(
        capture.sawLineContaining("random: entropy source 'no-such-entropy-source' is not available"));
    EXPECT_NE(first, second) << "fallback seeds mix in a counter";
}

} // namespace
} // namespace tessel
