/*
 * Checks that a table of whole poses, looked up by time, gives the same bytes as sampling the
 * three curves it was built from with nearest interpolation. One list of key times feeds both the
 * curves and the table, so the curves serve as the reference. For each row of key times the test
 * walks one list of probe times in three ways, asks the table for a key, and compares the pose at
 * that key with the curves' samples. The hint is carried from probe to probe except in the pass
 * that resets it.
 */
#include "3d/NearestPoseTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/TesselTest.h"

namespace tessel {
namespace {

class NearestPoseTableTest : public test::TesselTest {};

// Three curves over the times whose values tell the key and the channel apart.
struct Curves {
    AnimationCurve<3>* translation;
    AnimationCurve<4>* rotation;
    AnimationCurve<3>* scale;
};

Curves curvesAt(const std::vector<float>& times) {
    std::vector<float> translations;
    std::vector<float> rotations;
    std::vector<float> scales;
    for (size_t key = 0; key < times.size(); ++key) {
        const float k = float(key);
        // Key 2, for example, gets translation (3, -2, 1), rotation (0.2, 0.2, -0.6, 3) and scale
        // (4, 3, 8), so a pose from the wrong key shows up in the comparison. The rotations are
        // not unit quaternions.
        translations.insert(translations.end(), {k + 1, -k, 0.5f * k});
        rotations.insert(rotations.end(), {0.1f * k, 0.2f, -0.3f * k, 1 + k});
        scales.insert(scales.end(), {2 + k, 3, 4 * k});
    }
    const int count = int(times.size());
    return {AnimationCurve<3>::create(times.data(), translations.data(), count),
            AnimationCurve<4>::create(times.data(), rotations.data(), count),
            AnimationCurve<3>::create(times.data(), scales.data(), count)};
}

// Each key time, a float step either side of it and of each middle, the middles, outside the keys and
// not a number.
std::vector<float> probeTimes(const std::vector<float>& keys) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::vector<float> times = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f};
    for (size_t i = 0; i < keys.size(); ++i) {
        times.insert(times.end(), {std::nextafter(keys[i], -kInf), keys[i], std::nextafter(keys[i], kInf)});
        if (i + 1 < keys.size()) {
            // The nearest key changes at the middle, so its float neighbours fall on either side
            // of the switch. Keys 0.25 and 0.5 give 0.375; two keys both at 0.5 give 0.5 again.
            const float middle = keys[i] + (keys[i + 1] - keys[i]) * 0.5f;
            times.insert(times.end(), {std::nextafter(middle, -kInf), middle, std::nextafter(middle, kInf)});
        }
    }
    // Sixty-fourths are exact floats, so these steps hit keys such as 0.25 and middles such as
    // 0.375 exactly. They restart at 0 after the key probes, so the forward pass also meets a hint
    // left by a later time.
    for (int step = 0; step <= 64; ++step) {
        times.push_back(float(step) / 64.0f);
    }
    return times;
}

TEST_F(NearestPoseTableTest, TakesTheValuesEachCurveSamplesAtItsNearestKey) {
    struct Row {
        const char* name;
        std::vector<float> keyTimes;
    };
    const std::vector<Row> rows = {
        {"even keys", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"uneven keys, the ends inside the clip", {0.05f, 0.1f, 0.7f, 0.71f, 0.9f}},
        {"two keys at one time", {0.0f, 0.5f, 0.5f, 1.0f}},
        {"one key", {0.3f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Curves curves = curvesAt(row.keyTimes);
        ASSERT_NE(curves.translation, nullptr);
        const NearestPoseTable table(std::make_shared<const std::vector<float>>(row.keyTimes),
                                     *curves.translation, *curves.rotation, *curves.scale);
        ASSERT_FALSE(table.isEmpty());
        const std::vector<float> probes = probeTimes(row.keyTimes);
        // Swept forward, swept backward (each hint from the time before), and each time on its own.
        for (const char* order : {"forward", "backward", "without a hint"}) {
            SCOPED_TRACE(order);
            // Each pass starts with -1, meaning no hint; after that the lookup's own result is the
            // next hint.
            int position = -1;
            for (size_t i = 0; i < probes.size(); ++i) {
                const float time =
                    std::string(order) == "backward" ? probes[probes.size() - 1 - i] : probes[i];
                SCOPED_TRACE(time);
                if (std::string(order) == "without a hint") {
                    position = -1;
                }
                // A pose holds translation in floats 0 to 2, rotation in 3 to 6 and scale in 7 to
                // 9, hence the offsets below.
                float expected[NearestPoseTable::kPoseFloats] = {};
                curves.translation->evaluate(time, expected, CurveInterpolation::Nearest);
                curves.rotation->evaluate(time, expected + 3, CurveInterpolation::Nearest);
                curves.scale->evaluate(time, expected + 7, CurveInterpolation::Nearest);
                const int key = table.nearestKey(time, &position);
                // Both bounds must hold before the key is used to index the table's poses.
                ASSERT_GE(key, 0);
                ASSERT_LT(key, int(row.keyTimes.size()));
                EXPECT_EQ(position, curves.translation->locate(time))
                    << "the hint is where the curve finds the time";
                // Comparing bytes allows no tolerance: even 0 and -0 differ, and key 0 is built
                // with -0 as its translation y.
                EXPECT_EQ(std::memcmp(table.getPose(key), expected, sizeof(expected)), 0) << "key " << key;
            }
        }
    }
}

} // namespace
} // namespace tessel
