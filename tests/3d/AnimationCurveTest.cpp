/*
 * Checks AnimationCurve with three and with four floats per key: sampling at a time, finding the
 * interval a time falls in, and sampling at a position found beforehand. A position from locate
 * serves twice, as the hint for the next locate and as the place evaluateAt samples, and neither
 * use may change the result a plain search or evaluate gives. Times outside the keys, times that
 * are not a number and curves of a single key run through the cases, since each of them has no
 * interval to blend in.
 */
#include "3d/AnimationCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "support/TesselTest.h"

namespace tessel {
namespace {

using Vec3Curve = AnimationCurve<3>;
using QuatCurve = AnimationCurve<4>;

class AnimationCurveTest : public test::TesselTest {};

// Three keys at 0, 0.5 and 1 whose x is 10, 20 and 40.
Vec3Curve* threeKeys() {
    const float times[] = {0.0f, 0.5f, 1.0f};
    // Three floats per key, key after key. The x steps differ, 10 and then 20, so a blend in the
    // wrong interval gives a wrong number.
    const float values[] = {10, 1, 2, 20, 3, 4, 40, 5, 6};
    return Vec3Curve::create(times, values, 3);
}

TEST_F(AnimationCurveTest, SamplesKeysByTheInterpolationAsked) {
    struct Row {
        const char* name;
        float time;
        CurveInterpolation interpolation;
        float expectedX;
    };
    // Every ordered comparison with NaN is false, so a search cannot place it by comparing. The
    // curve has to settle on the first key.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Linear at 0.125 is a quarter of the way from 0 to 0.5, so 10 + 0.25 * 10 = 12.5. At 0.75 it
    // is halfway from 20 to 40, so 30. Times outside the keys take the value of the nearer end.
    const Row rows[] = {
        {"before the first key", -1.0f, CurveInterpolation::Linear, 10},
        {"at the first key", 0.0f, CurveInterpolation::Linear, 10},
        {"a quarter in, linear", 0.125f, CurveInterpolation::Linear, 12.5f},
        {"at an inner key, linear", 0.5f, CurveInterpolation::Linear, 20},
        {"in the second interval, linear", 0.75f, CurveInterpolation::Linear, 30},
        {"past the last key", 2.0f, CurveInterpolation::Linear, 40},
        {"a quarter in, nearest", 0.125f, CurveInterpolation::Nearest, 10},
        {"halfway, nearest keeps the earlier", 0.25f, CurveInterpolation::Nearest, 10},
        {"three quarters in, nearest", 0.375f, CurveInterpolation::Nearest, 20},
        {"three quarters into the second, nearest", 0.875f, CurveInterpolation::Nearest, 40},
        {"not a number (a clip of length 0)", kNaN, CurveInterpolation::Linear, 10},
        {"not a number, nearest", kNaN, CurveInterpolation::Nearest, 10},
    };
    Vec3Curve* curve = threeKeys();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects -1, so an evaluate that wrote nothing would fail.
        float out[3] = {-1, -1, -1};
        curve->evaluate(row.time, out, row.interpolation);
        EXPECT_FLOAT_EQ(out[0], row.expectedX);
    }
}

TEST_F(AnimationCurveTest, ReturnsItsOnlyKeyAtEveryTime) {
    const float times[] = {0.4f};
    const float values[] = {7, 8, 9};
    Vec3Curve* curve = Vec3Curve::create(times, values, 1);
    for (float time : {-1.0f, 0.0f, 0.4f, 0.9f, 5.0f}) {
        float out[3] = {};
        curve->evaluate(time, out, CurveInterpolation::Linear);
        EXPECT_EQ(out[0], 7);
        EXPECT_EQ(out[1], 8);
        EXPECT_EQ(out[2], 9);
    }
}

// An interval includes its end here and the earlier one wins, so 0.5 gives 0. This differs from
// locate, where an inner key starts the later interval. Times outside the keys give -1.
TEST_F(AnimationCurveTest, FindsIntervalsOnlyBetweenTwoKeys) {
    struct Row {
        float time;
        int expected;
    };
    // The last key starts no interval: a search that looked at it would read past the key times.
    const Row rows[] = {{0.0f, 0}, {0.3f, 0}, {0.5f, 0}, {0.7f, 1}, {1.0f, 1}, {1.5f, -1}, {-0.5f, -1}};
    Vec3Curve* curve = threeKeys();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        EXPECT_EQ(curve->findInterval(row.time), row.expected);
    }
    const float times[] = {0.0f, 1.0f};
    const float values[] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(Vec3Curve::create(times, values, 2)->findInterval(2.0f), -1);
}

TEST_F(AnimationCurveTest, LocatesTimesFromAHintAsTheSearchDoes) {
    // Keys at 0, 0.25, 0.5, 0.75 and 1: positions -1 (the first key), 0 to 3 (intervals), 4 (the last).
    const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    // Only the key times decide a position, so the values can all be zero.
    const float values[15] = {};
    Vec3Curve* curve = Vec3Curve::create(times, values, 5);
    struct Row {
        const char* name;
        std::vector<float> times; // sampled in turn, each with the position found before as its hint
        std::vector<int> expected;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {"forward by fixed steps", {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 0.9f}, {0, 0, 1, 1, 2, 3, 3}},
        {"backward by fixed steps", {0.9f, 0.7f, 0.6f, 0.45f, 0.3f, 0.2f, 0.05f}, {3, 2, 2, 1, 1, 0, 0}},
        {"an inner key starts its interval", {0.2f, 0.25f, 0.5f, 0.75f}, {0, 1, 2, 3}},
        {"wrapped from the end to the start", {0.95f, 1.0f, 0.02f, 0.3f}, {3, 4, 0, 1}},
        {"a jump both ways", {0.1f, 0.8f, 0.3f}, {0, 3, 1}},
        {"the ends and outside", {0.0f, -1.0f, 0.6f, 1.0f, 2.0f, 0.6f}, {-1, -1, 2, 4, 4, 2}},
        {"not a number, as a clip of length 0 gives", {0.6f, kNaN, 0.6f}, {2, -1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from -1, the position of the first key, which is no interval and so
        // gives no head start.
        int hinted = -1;
        for (size_t i = 0; i < row.times.size(); ++i) {
            SCOPED_TRACE(row.times[i]);
            // The hint may only shorten the search. The same call without one must find the same
            // position, even after a wrap or a jump.
            hinted = curve->locate(row.times[i], hinted);
            EXPECT_EQ(hinted, row.expected[i]);
            EXPECT_EQ(curve->locate(row.times[i]), row.expected[i]) << "without a hint";
        }
    }
    // Of these, 3 is a real interval but does not contain 0.3, 4 is the position of the last key,
    // and -7 and 99 lie outside the range altogether.
    for (int hint : {-7, -1, 3, 4, 99}) {
        SCOPED_TRACE(hint);
        EXPECT_EQ(curve->locate(0.3f, hint), 1) << "a hint that is no interval is ignored";
    }
    const float one[] = {0.5f};
    EXPECT_EQ(Vec3Curve::create(one, values, 1)->locate(0.7f, 0), -1) << "one key is the first key";
}

TEST_F(AnimationCurveTest, SamplesAtALocatedPositionAsEvaluateDoes) {
    Vec3Curve* curve = threeKeys();
    int hinted = -1;
    // The times rise past the last key and then drop back to 0.3, so the carried hint is also
    // tried after a jump back.
    for (float time : {-0.5f, 0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f, 1.5f, 0.3f}) {
        SCOPED_TRACE(time);
        hinted = curve->locate(time, hinted);
        for (CurveInterpolation interpolation : {CurveInterpolation::Linear, CurveInterpolation::Nearest}) {
            // The two buffers start with different values, so two calls that write nothing do not
            // pass as equal.
            float located[3] = {-1, -1, -1};
            float evaluated[3] = {-2, -2, -2};
            curve->evaluateAt(time, hinted, located, interpolation);
            curve->evaluate(time, evaluated, interpolation);
            EXPECT_FLOAT_EQ(located[0], evaluated[0]);
            EXPECT_FLOAT_EQ(located[2], evaluated[2]);
        }
    }
    // Keys at one time are a step: at that time the later key holds, whichever way the time came.
    const float stepTimes[] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float stepValues[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    Vec3Curve* step = Vec3Curve::create(stepTimes, stepValues, 4);
    // The inner locate turns these into three kinds of hint: interval 0 before the step, interval
    // 2 after it, and -1 for the first key. From each of them 0.5 must give x = 2, the later key's
    // value.
    for (float from : {0.4f, 0.6f, 0.0f}) {
        SCOPED_TRACE(from);
        float out[3] = {};
        step->evaluateAt(0.5f, step->locate(0.5f, step->locate(from)), out, CurveInterpolation::Linear);
        EXPECT_FLOAT_EQ(out[0], 2.0f);
    }
}

TEST_F(AnimationCurveTest, SlerpsRotationsAlongTheShorterArc) {
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both the square
    // root of 0.5.
    const float half = std::sqrt(0.5f);
    const float times[] = {0.0f, 1.0f};
    // Identity, then a quarter turn about z given as its negation: the shorter way is still 45 degrees.
    const float values[] = {0, 0, 0, 1, 0, 0, -half, -half};
    QuatCurve* curve = QuatCurve::create(times, values, 2);
    float out[4] = {};
    curve->evaluate(0.5f, out, CurveInterpolation::Spherical);
    // A quaternion and its negation are the same rotation, so the signs are dropped to measure the
    // angle. The last check, on the product of z and w, brings the direction back: it is positive
    // for a turn about +z in either form.
    const float angle = 2.0f * std::atan2(std::abs(out[2]), std::abs(out[3]));
    EXPECT_NEAR(angle, 3.14159265f / 4.0f, 1e-3f);
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3], 1.0f, 1e-4f);
    EXPECT_GT(out[2] * out[3], 0.0f) << "the same turn as +z";
}

TEST_F(AnimationCurveTest, CallsItsOwnFunctionOnlyWhenItHasOne) {
    Vec3Curve* curve = threeKeys();
    float out[3] = {-1, -1, -1};
    curve->evaluate(0.25f, out, CurveInterpolation::Custom);
    EXPECT_EQ(out[0], -1) << "nothing is written without a function";
    curve->setEvaluateFunction([](float time, float* dst) { dst[0] = time * 100; });
    curve->evaluate(0.25f, out, CurveInterpolation::Custom);
    EXPECT_FLOAT_EQ(out[0], 25);
    // The buffer still holds 25 from the call before. A fall back to linear would show as 15,
    // halfway from 10 to 20.
    curve->evaluate(0.25f, out, static_cast<CurveInterpolation>(9));
    EXPECT_FLOAT_EQ(out[0], 25) << "an unknown interpolation writes nothing";
}

TEST_F(AnimationCurveTest, RefusesCurvesWithoutKeys) {
    const float times[] = {0.0f};
    const float values[] = {0, 0, 0};
    // Each call has one fault only: no keys with good arrays, then one key with null times.
    EXPECT_EQ(Vec3Curve::create(times, values, 0), nullptr);
    EXPECT_EQ(Vec3Curve::create(nullptr, values, 1), nullptr);
    // Sizes are in bytes: three or four floats of 4 bytes each.
    EXPECT_EQ(Vec3Curve::getComponentSize(), 12);
    EXPECT_EQ(QuatCurve::getComponentSize(), 16);
}

} // namespace
} // namespace tessel
