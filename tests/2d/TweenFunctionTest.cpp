/*
 * Checks the easing curves against numbers worked out by hand, to within 1e-6 in the table-driven
 * tests. One table pairs each curve with its tween type, so the same expected values test the
 * direct call and the dispatch through tweenTo(). The other tests cover what the table cannot:
 * unknown types, the array of easing values, and points where a curve changes formula or leaves
 * the range 0 to 1.
 */
#include "2d/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessel {
namespace {

using Curve = float (*)(float);

// Values worked out from each curve's formula at t = 0, 0.5 and 1.
struct CurveRow {
    const char* name;
    // The number handed to tweenTo(); -1 selects the custom curve.
    int tweenType;
    // A plain function pointer. Curves that take a further argument are wrapped in lambdas without
    // captures, which convert to it.
    Curve curve;
    float at0;
    float atHalf;
    float at1;
};

const CurveRow kCurves[] = {
    {"linear", 0, TweenFunction::linear, 0.0f, 0.5f, 1.0f},
    {"sineEaseIn", 1, TweenFunction::sineEaseIn, 0.0f, 0.29289322f, 1.0f},   // 1 - cos(pi/4)
    {"sineEaseOut", 2, TweenFunction::sineEaseOut, 0.0f, 0.70710678f, 1.0f}, // sin(pi/4)
    {"sineEaseInOut", 3, TweenFunction::sineEaseInOut, 0.0f, 0.5f, 1.0f},
    {"quadEaseIn", 4, TweenFunction::quadEaseIn, 0.0f, 0.25f, 1.0f},
    {"quadEaseOut", 5, TweenFunction::quadEaseOut, 0.0f, 0.75f, 1.0f},
    {"quadEaseInOut", 6, TweenFunction::quadEaseInOut, 0.0f, 0.5f, 1.0f},
    {"cubicEaseIn", 7, TweenFunction::cubicEaseIn, 0.0f, 0.125f, 1.0f},
    {"cubicEaseOut", 8, TweenFunction::cubicEaseOut, 0.0f, 0.875f, 1.0f},
    {"cubicEaseInOut", 9, TweenFunction::cubicEaseInOut, 0.0f, 0.5f, 1.0f},
    {"quartEaseIn", 10, TweenFunction::quartEaseIn, 0.0f, 0.0625f, 1.0f},
    {"quartEaseOut", 11, TweenFunction::quartEaseOut, 0.0f, 0.9375f, 1.0f},
    {"quartEaseInOut", 12, TweenFunction::quartEaseInOut, 0.0f, 0.5f, 1.0f},
    {"quintEaseIn", 13, TweenFunction::quintEaseIn, 0.0f, 0.03125f, 1.0f},
    {"quintEaseOut", 14, TweenFunction::quintEaseOut, 0.0f, 0.96875f, 1.0f},
    {"quintEaseInOut", 15, TweenFunction::quintEaseInOut, 0.0f, 0.5f, 1.0f},
    {"expoEaseIn", 16, TweenFunction::expoEaseIn, 0.0f, 0.03025f, 0.999f}, // 2^-5 - 0.001
    {"expoEaseOut", 17, TweenFunction::expoEaseOut, 0.0f, 0.96875f, 1.0f}, // 1 - 2^-5
    {"expoEaseInOut", 18, TweenFunction::expoEaseInOut, 0.00048828125f, 0.5f, 0.99951171875f},
    {"circEaseIn", 19, TweenFunction::circEaseIn, 0.0f, 0.13397460f, 1.0f},   // 1 - sqrt(3)/2
    {"circEaseOut", 20, TweenFunction::circEaseOut, 0.0f, 0.86602540f, 1.0f}, // sqrt(3)/2
    {"circEaseInOut", 21, TweenFunction::circEaseInOut, 0.0f, 0.5f, 1.0f},
    // Period 0.3: the sine's argument lands on pi/6 (in) and 5pi/6 (out), so half of 2^-5.
    {"elasticEaseIn", 22, [](float t) { return TweenFunction::elasticEaseIn(t, 0.3f); }, 0.0f, -0.015625f,
     1.0f},
    {"elasticEaseOut", 23, [](float t) { return TweenFunction::elasticEaseOut(t, 0.3f); }, 0.0f, 1.015625f,
     1.0f},
    {"elasticEaseInOut", 24, [](float t) { return TweenFunction::elasticEaseInOut(t, 0.3f); }, 0.0f, 0.5f,
     1.0f},
    {"backEaseIn", 25, TweenFunction::backEaseIn, 0.0f, -0.0876975f, 1.0f},
    {"backEaseOut", 26, TweenFunction::backEaseOut, 0.0f, 1.0876975f, 1.0f},
    {"backEaseInOut", 27, TweenFunction::backEaseInOut, 0.0f, 0.5f, 1.0f},
    {"bounceEaseIn", 28, TweenFunction::bounceEaseIn, 0.0f, 0.234375f,
     1.0f}, // 1 - (7.5625 (0.5 - 1.5/2.75)^2 + 0.75)
    {"bounceEaseOut", 29, TweenFunction::bounceEaseOut, 0.0f, 0.765625f, 1.0f},
    {"bounceEaseInOut", 30, TweenFunction::bounceEaseInOut, 0.0f, 0.5f, 1.0f},
    {"customEase without values", -1, [](float t) { return TweenFunction::customEase(t, nullptr); }, 0.0f,
     0.5f, 1.0f},
};

TEST(TweenFunction, EachCurveAndItsTweenTypeGiveTheFormulaValuesAtTheEndsAndTheMiddle) {
    // Types 0 to 30 and the custom -1 make 31 + 1 = 32 rows. A new curve needs a row here and a
    // new count.
    ASSERT_EQ(std::size(kCurves), 32u);
    for (const CurveRow& row : kCurves) {
        SCOPED_TRACE(row.name);
        const float ts[] = {0.0f, 0.5f, 1.0f};
        const float expected[] = {row.at0, row.atHalf, row.at1};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(ts[i]);
            EXPECT_NEAR(row.curve(ts[i]), expected[i], 1e-6f);
            // Null easing values select the defaults. The elastic period is then 0.3, as in the
            // lambdas of the table, so one expected value serves both calls.
            EXPECT_NEAR(TweenFunction::tweenTo(ts[i], row.tweenType, nullptr), expected[i], 1e-6f);
        }
    }
}

TEST(TweenFunction, TweenToFallsBackToSineInOutAndReadsEasingValues) {
    // A known type for contrast: quad-in gives 0.25^2 = 0.0625, not the fallback's 0.1464.
    EXPECT_FLOAT_EQ(TweenFunction::tweenTo(0.25f, 4, nullptr), 0.0625f);
    // One below the lowest type, one above the highest, and one far outside.
    for (int type : {-2, 31, 99}) {
        SCOPED_TRACE(type);
        EXPECT_FLOAT_EQ(TweenFunction::tweenTo(0.25f, type, nullptr), TweenFunction::sineEaseInOut(0.25f));
        // Comparing with sineEaseInOut() alone would still pass if both were wrong, so the number
        // is checked as well.
        EXPECT_NEAR(TweenFunction::tweenTo(0.25f, type, nullptr), 0.14644661f, 1e-6f); // (1 - cos(pi/4)) / 2
    }

    // Custom: only the odd indices are read; (0, 1, 1, 1) gives 3t^2 - 2t^3.
    const float values[] = {9.0f, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 9.0f, 1.0f};
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625. Reading any of the 9s at the even indices would throw
    // the result far off.
    EXPECT_NEAR(TweenFunction::tweenTo(0.25f, -1, values), 0.15625f, 1e-6f);
    // 3 * 0.5625 - 2 * 0.421875 = 0.84375, the mirror of the value at 0.25: the two add up to 1.
    EXPECT_NEAR(TweenFunction::tweenTo(0.75f, -1, values), 0.84375f, 1e-6f);

    // Elastic: index 0 is the period, 0.3 without values. With 0.6 the in curve at t = 0.5 has the sine of
    // (-0.5 - 0.15) * 2pi / 0.6 = -13pi/6, so +2^-5 / 2; with 0.3 it is -2^-5 / 2.
    const float period[] = {0.6f};
    EXPECT_NEAR(TweenFunction::tweenTo(0.5f, 22, period), 0.015625f, 1e-6f);
    // Here the sine's argument is (-0.5 - 0.075) * 2pi / 0.3 = -23pi/6, whose sine is +0.5, and
    // the curve negates it. The change of sign shows that the period is really read from the
    // array.
    EXPECT_NEAR(TweenFunction::tweenTo(0.5f, 22, nullptr), -0.015625f, 1e-6f);
}

TEST(TweenFunction, EdgeValuesOfTheSpecialCurves) {
    struct Row {
        const char* name;
        float value;
        float expected;
    };
    // The bounce arcs meet at 1/2.75, 2/2.75 and 2.5/2.75, about 0.364, 0.727 and 0.909, so 0.3,
    // 0.6, 0.85 and 0.95 fall on one arc each. Arc 2, for example, gives 7.5625 * (0.6 -
    // 1.5/2.75)^2 + 0.75 = 0.7725. The Bezier row adds 0.084375 + 0.1265625 + 0.015625, its first
    // control value being 0.
    const Row rows[] = {
        // The in-out elastic with period 0 uses 0.45; at t = 0.25: -0.5 * 2^-5 * sin(-(0.5 + 0.1125) * 2pi /
        // 0.45).
        {"elasticEaseInOut period 0", TweenFunction::elasticEaseInOut(0.25f, 0.0f), 0.0119694f},
        {"elasticEaseInOut period 0.45", TweenFunction::elasticEaseInOut(0.25f, 0.45f), 0.0119694f},
        {"elasticEaseIn default 0", TweenFunction::elasticEaseIn(0.0f, 0.3f), 0.0f},
        {"elasticEaseIn default 1", TweenFunction::elasticEaseIn(1.0f, 0.3f), 1.0f},
        // One point on each of the four bounce arcs.
        {"bounce arc 1", TweenFunction::bounceTime(0.3f), 0.680625f}, // 7.5625 * 0.09
        {"bounce arc 2", TweenFunction::bounceTime(0.6f), 0.7725f},
        {"bounce arc 3", TweenFunction::bounceTime(0.85f), 0.94515625f},
        {"bounce arc 4", TweenFunction::bounceTime(0.95f), 0.98453125f},
        {"bounce end", TweenFunction::bounceTime(1.0f), 1.0f},
        {"bezierAt", TweenFunction::bezierAt(0.0f, 0.2f, 0.9f, 1.0f, 0.25f), 0.2265625f},
        {"backEaseInOut quarter", TweenFunction::backEaseInOut(0.25f), -0.0996818f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.value, row.expected, 1e-6f);
    }
    // Back and elastic curves are not clamped.
    EXPECT_LT(TweenFunction::backEaseIn(0.5f), 0.0f);
    // The out curve mirrors the in curve, 1 + 0.0876975 at the middle. Clamping to 1 would remove
    // the overshoot.
    EXPECT_GT(TweenFunction::backEaseOut(0.5f), 1.0f);
}

} // namespace
} // namespace tessel
