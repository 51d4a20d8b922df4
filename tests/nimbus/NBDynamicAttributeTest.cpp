// The dynamic values: fixed, random, curved (straight segments and spline) and oscillating, their
// copies and clones, and the evaluator's fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/RandomHelper.h"
#include "nimbus/core/NBDynamicAttributeCurved.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBDynamicAttributeOscillate.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

using Curved = NBDynamicAttributeCurved;
using Interpolation = NBDynamicAttributeCurved::InterpolationType;

class NBDynamicAttributeTest : public TesselTest {};

// A new attribute gives 0 until a value is set, and x plays no part, even when negative or very
// large.
TEST_F(NBDynamicAttributeTest, AFixedValueIsTheSameForEveryX) {
    NBDynamicAttributeFixed fixed;
    EXPECT_EQ(fixed.getType(), NBDynamicAttribute::Type::Fixed);
    EXPECT_EQ(fixed.getValue(3.0f), 0.0f);
    fixed.setValue(20.0f);
    for (float x : {-5.0f, 0.0f, 0.5f, 1e6f}) {
        EXPECT_EQ(fixed.getValue(x), 20.0f);
    }
}

// Minimum and maximum may come in either order, and equal ends always give that one value. The
// fixed seed makes the draws, and so the result, repeatable.
TEST_F(NBDynamicAttributeTest, ARandomValueStaysInItsRangeEitherWayRound) {
    RandomHelper::getEngine().seed(11);
    struct Row {
        float min, max;
    };
    for (const Row row : {Row{1.0f, 3.0f}, Row{3.0f, 1.0f}, Row{2.0f, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << row.min << " to " << row.max);
        NBDynamicAttributeRandom random;
        random.setMin(row.min);
        random.setMax(row.max);
        // Both start values lie outside the ranges tested, on the wrong side, so the first draw
        // replaces them.
        float lowest = 10.0f;
        float highest = -10.0f;
        for (int i = 0; i < 2000; ++i) {
            const float value = random.getValue(0.0f);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_GE(lowest, std::min(row.min, row.max));
        EXPECT_LE(highest, std::max(row.min, row.max));
        // Draws spread over the whole range.
        EXPECT_NEAR(highest - lowest, std::fabs(row.max - row.min), 0.01f);
    }
    // One engine draw per call, as min + (max - min) * draw * 2^-32.
    RandomHelper::getEngine().seed(5);
    // Scales a 32-bit draw into 0 up to but not including 1. A draw of 0.25 would give 1 + 2 x
    // 0.25 = 1.5.
    const double draw = double(RandomHelper::getEngine()()) * 0x1p-32;
    // Seeding again replays the same first number, so getValue must use exactly the draw taken
    // above.
    RandomHelper::getEngine().seed(5);
    NBDynamicAttributeRandom random;
    random.setMin(1.0f);
    random.setMax(3.0f);
    EXPECT_FLOAT_EQ(random.getValue(0.0f), float(1.0 + 2.0 * draw));
}

// The two ends behave differently: after the last point its value is held, but before the first
// the first segment is extended, so x -1 on a slope of 10 gives -10. Points sharing one x have no
// slope to divide by, and the first one's value is returned. NaN ends up at the last point.
TEST_F(NBDynamicAttributeTest, ALinearCurveInterpolatesBetweenItsPointsAndExtendsItsEnds) {
    struct Row {
        const char* name;
        std::vector<Vec2> points; // in the order they are added
        float x;
        float expected;
    };
    const Row rows[] = {
        {"middle", {{0, 0}, {1, 10}}, 0.5f, 5.0f},
        {"after the last point", {{0, 0}, {1, 10}}, 2.0f, 10.0f},
        {"before the first point", {{0, 0}, {1, 10}}, -1.0f, -10.0f},
        {"added out of order", {{1, 10}, {0, 0}}, 0.5f, 5.0f},
        {"three points, second segment", {{0, 0}, {1, 10}, {2, 0}}, 1.5f, 5.0f},
        {"on a point", {{0, 0}, {1, 10}, {2, 0}}, 1.0f, 10.0f},
        {"a single point", {{0.5f, 7}}, -3.0f, 7.0f},
        {"a single point, after it", {{0.5f, 7}}, 3.0f, 7.0f},
        {"points on one x", {{0.5f, 7}, {0.5f, 9}}, 0.0f, 7.0f},
        {"vertical first segment, before it", {{0, 3}, {0, 5}, {1, 10}}, -1.0f, 3.0f},
        {"x not a number", {{0, 0}, {1, 10}}, std::numeric_limits<float>::quiet_NaN(), 10.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Curved curve(Interpolation::Linear);
        for (const Vec2& point : row.points) {
            curve.addControlPoint(point.x, point.y);
        }
        // Points may be added in any order, and the values are read after this call.
        curve.processControlPoints();
        EXPECT_FLOAT_EQ(curve.getValue(row.x), row.expected);
    }
    // A curve without points gives 0, even when it was never processed.
    Curved empty;
    EXPECT_EQ(empty.getValue(0.5f), 0.0f);
}

// The points are added as 2, 0, 1 and must be put in order of x before the spline is built. With a
// range of 2, x 1 lies half-way along and hits the middle point.
TEST_F(NBDynamicAttributeTest, ASplineCurvePassesThroughItsPointsOverItsRange) {
    Curved curve(Interpolation::Spline);
    curve.addControlPoint(2.0f, 0.0f);
    curve.addControlPoint(0.0f, 0.0f);
    curve.addControlPoint(1.0f, 1.0f);
    EXPECT_EQ(curve.getValue(1.0f), 0.0f) << "no spline before the points are processed";
    curve.processControlPoints();
    EXPECT_FLOAT_EQ(curve.getRange(), 2.0f);
    EXPECT_FLOAT_EQ(curve.getValue(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.getValue(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.getValue(0.0f), 0.0f);
    // The parameter is clamped: beyond the range the last point, below it the first, NaN the first.
    EXPECT_FLOAT_EQ(curve.getValue(9.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.getValue(-9.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.getValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Between the points it follows the Hermite curve: above the straight segment on the rise.
    EXPECT_GT(curve.getValue(0.5f), 0.5f);
}

// NaN compares false with everything, so such a point could not be placed in an order by x. It is
// logged and dropped, and the curve goes on accepting valid points.
TEST_F(NBDynamicAttributeTest, ACurveRefusesAPointThatIsNotANumber) {
    LogCapture capture;
    Curved curve;
    curve.addControlPoint(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    curve.addControlPoint(0.0f, 1.0f);
    EXPECT_TRUE(capture.sawLineContaining("nimbus: curve point (nan, 1) refused"));
    EXPECT_EQ(curve.getControlPoints().size(), 1u);
}

TEST_F(NBDynamicAttributeTest, AnOscillationFollowsTheSineAndSnapsToTheSquareEdgesNearZero) {
    NBDynamicAttributeOscillate sine;
    sine.setAmplitude(2.0f);
    EXPECT_NEAR(sine.getValue(0.0f), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sine.getValue(0.25f), 2.0f);
    sine.setBase(1.0f);
    sine.setPhase(float(M_PI / 2));
    EXPECT_FLOAT_EQ(sine.getValue(0.0f), 3.0f);

    NBDynamicAttributeOscillate square;
    square.setOscillationType(NBDynamicAttributeOscillate::OscillationType::Square);
    square.setAmplitude(2.0f);
    EXPECT_FLOAT_EQ(square.getValue(0.0f), -2.0f) << "exactly 0 counts as negative";
    // The sine itself is 1 here, so this value does not depend on any snapping.
    EXPECT_FLOAT_EQ(square.getValue(0.25f), 2.0f);
    EXPECT_FLOAT_EQ(square.getValue(0.1f), float(2.0 * std::sin(2.0 * M_PI * double(0.1f))))
        << "away from zero the square is the sine";
    // Just after zero, within 0.00001 of it: +1 times the amplitude.
    EXPECT_FLOAT_EQ(square.getValue(1e-7f), 2.0f);
}

TEST_F(NBDynamicAttributeTest, ClonesAreNewObjectsOfTheSameKindOwnedByTheCaller) {
    NBDynamicAttributeFixed fixed;
    fixed.setValue(4.0f);
    NBDynamicAttributeRandom random;
    // Equal ends make the random attribute predictable; otherwise source and clone would draw
    // different numbers and could not be compared.
    random.setMin(1.0f);
    random.setMax(1.0f);
    NBDynamicAttributeOscillate oscillate;
    oscillate.setFrequency(2.0f);
    oscillate.setAmplitude(3.0f);
    Curved curve(Interpolation::Spline);
    curve.addControlPoint(0.0f, 0.0f);
    curve.addControlPoint(1.0f, 10.0f);
    // The curve is processed before it is cloned, and the clone must give the same values without
    // being processed again.
    curve.processControlPoints();

    const NBDynamicAttribute* sources[] = {&fixed, &random, &oscillate, &curve};
    for (const NBDynamicAttribute* source : sources) {
        SCOPED_TRACE(int(source->getType()));
        NBDynamicAttribute* copy = source->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->getType(), source->getType());
        EXPECT_EQ(copy->getReferenceCount(), 1u) << "not autoreleased";
        for (float x : {0.0f, 0.125f, 0.5f}) {
            // The cast is needed because getValue is not const while clone is. For the
            // oscillation, x 0.125 at frequency 2 is a quarter period, so both sides give the
            // amplitude 3.
            EXPECT_FLOAT_EQ(copy->getValue(x), const_cast<NBDynamicAttribute*>(source)->getValue(x));
        }
        // The clone arrives with one reference that belongs to the caller, so leaving this out
        // would leak it.
        copy->release();
    }
}

// A target of another kind is left unchanged, and a null target is accepted and ignored.
TEST_F(NBDynamicAttributeTest, CopyingGoesOnlyToTheSameKindAndAddsACurvesPoints) {
    NBDynamicAttributeFixed fixed;
    fixed.setValue(4.0f);
    NBDynamicAttributeRandom other;
    fixed.copyAttributesTo(&other);
    fixed.copyAttributesTo(nullptr);
    EXPECT_EQ(other.getMin(), 0.0f);
    EXPECT_EQ(other.getMax(), 0.0f);

    Curved source;
    source.addControlPoint(1.0f, 10.0f);
    source.addControlPoint(2.0f, 20.0f);
    source.processControlPoints();
    Curved target;
    target.addControlPoint(0.0f, 0.0f);
    source.copyAttributesTo(&target);
    // Copying a curve merges: the target keeps its own point at 0 and gains the two from the
    // source. A caller who wants an exact copy must start from an empty curve.
    EXPECT_EQ(target.getControlPoints(), (std::vector<Vec2>{{0, 0}, {1, 10}, {2, 20}}));
    EXPECT_FLOAT_EQ(target.getRange(), 2.0f);
    // The target is ready without a processing call of its own: 0.5 lies half-way between (0, 0)
    // and (1, 10).
    EXPECT_FLOAT_EQ(target.getValue(0.5f), 5.0f);
}

// The third argument is the result when there is no attribute, and it defaults to 0. When an
// attribute exists its value wins, so 2.5 is returned and not 9.
TEST_F(NBDynamicAttributeTest, TheEvaluatorFallsBackWithoutAValue) {
    const NBDynamicAttributeEvaluator evaluator;
    NBDynamicAttributeFixed fixed;
    fixed.setValue(2.5f);
    EXPECT_EQ(evaluator.calculate(&fixed, 1.0f, 9.0f), 2.5f);
    EXPECT_EQ(evaluator.calculate(nullptr, 1.0f, 9.0f), 9.0f);
    EXPECT_EQ(evaluator.calculate(nullptr, 1.0f), 0.0f);
}

} // namespace
} // namespace tessel::test
