/*
 * Runs a table of ease curves frame by frame and compares the fraction that reaches the wrapped
 * action with a precomputed value. Inside the ease sits either a recording action, which shows the
 * curve itself, or a plain move, which shows where a node ends up. Two tests loop over the same
 * table, so a changed end value affects both the forward run and the reverse-then-clone run.
 * Copied parameters, overshoot and a null inner action have tests of their own.
 */
#include "2d/ActionEase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ActionTestSupport.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using test::RecordingInterval;

class ActionEaseTest : public test::ActionTest {
protected:
    // The recorder writes its start, fractions and stop into the fixture's log, where takeLog()
    // finds them in order.
    RecordingInterval* inner(float durationSeconds = 1.0f) {
        return RecordingInterval::create("inner", durationSeconds, &log);
    }
};

using EaseMaker = std::function<ActionEase*(ActionInterval*)>;

// Members with defaults stand last so that rows can leave them out. To reach a later one a row
// repeats the earlier ones: EaseExponentialOut gives 0 and 1 only to state that its reverse ends
// at 0.999.
struct EaseRow {
    const char* name;
    EaseMaker make;
    float atQuarter; // the fraction the inner action receives at t = 0.25, from the curve's formula
    // A reference because std::type_info cannot be copied; the object lives until the program
    // ends. Some rows name their own class: EaseSineIn reverses to EaseSineOut, but
    // EaseQuadraticActionIn to EaseQuadraticActionIn.
    const std::type_info& reverseType;
    // The fractions at t = 0 and 1, and the reverse's at 1, where they are not 0, 1 and 1.
    float at0 = 0.0f;
    float at1 = 1.0f;
    float reverseAt1 = 1.0f;
};

template <class E> EaseMaker maker() {
    return [](ActionInterval* action) -> ActionEase* { return E::create(action); };
}

const EaseRow kEases[] = {
    {"EaseExponentialIn", maker<EaseExponentialIn>(), 0.00452427f, typeid(EaseExponentialOut), 0.0f, 0.999f},
    {"EaseExponentialOut", maker<EaseExponentialOut>(), 0.82322330f, typeid(EaseExponentialIn), 0.0f, 1.0f,
     0.999f},
    {"EaseExponentialInOut", maker<EaseExponentialInOut>(), 0.015625f, typeid(EaseExponentialInOut),
     0.00048828125f, 0.99951171875f, 0.99951171875f},
    {"EaseSineIn", maker<EaseSineIn>(), 0.07612047f, typeid(EaseSineOut)},
    {"EaseSineOut", maker<EaseSineOut>(), 0.38268343f, typeid(EaseSineIn)},
    {"EaseSineInOut", maker<EaseSineInOut>(), 0.14644661f, typeid(EaseSineInOut)},
    {"EaseElasticIn", maker<EaseElasticIn>(), -0.00552427f, typeid(EaseElasticOut)},
    {"EaseElasticOut", maker<EaseElasticOut>(), 0.91161165f, typeid(EaseElasticIn)},
    {"EaseElasticInOut", maker<EaseElasticInOut>(), -0.00781250f, typeid(EaseElasticInOut)},
    {"EaseBounceIn", maker<EaseBounceIn>(), 0.02734375f, typeid(EaseBounceOut)},
    {"EaseBounceOut", maker<EaseBounceOut>(), 0.47265625f, typeid(EaseBounceIn)},
    {"EaseBounceInOut", maker<EaseBounceInOut>(), 0.1171875f, typeid(EaseBounceInOut)},
    {"EaseBackIn", maker<EaseBackIn>(), -0.06413656f, typeid(EaseBackOut)},
    {"EaseBackOut", maker<EaseBackOut>(), 0.81740969f, typeid(EaseBackIn)},
    {"EaseBackInOut", maker<EaseBackInOut>(), -0.09968184f, typeid(EaseBackInOut)},
    {"EaseQuadraticActionIn", maker<EaseQuadraticActionIn>(), 0.0625f, typeid(EaseQuadraticActionIn)},
    {"EaseQuadraticActionOut", maker<EaseQuadraticActionOut>(), 0.4375f, typeid(EaseQuadraticActionOut)},
    {"EaseQuadraticActionInOut", maker<EaseQuadraticActionInOut>(), 0.125f, typeid(EaseQuadraticActionInOut)},
    {"EaseCubicActionIn", maker<EaseCubicActionIn>(), 0.015625f, typeid(EaseCubicActionIn)},
    {"EaseCubicActionOut", maker<EaseCubicActionOut>(), 0.578125f, typeid(EaseCubicActionOut)},
    {"EaseCubicActionInOut", maker<EaseCubicActionInOut>(), 0.0625f, typeid(EaseCubicActionInOut)},
    {"EaseQuarticActionIn", maker<EaseQuarticActionIn>(), 0.00390625f, typeid(EaseQuarticActionIn)},
    {"EaseQuarticActionInOut", maker<EaseQuarticActionInOut>(), 0.03125f, typeid(EaseQuarticActionInOut)},
    {"EaseQuinticActionIn", maker<EaseQuinticActionIn>(), 0.0009765625f, typeid(EaseQuinticActionIn)},
    {"EaseQuinticActionOut", maker<EaseQuinticActionOut>(), 0.76269531f, typeid(EaseQuinticActionOut)},
    {"EaseQuinticActionInOut", maker<EaseQuinticActionInOut>(), 0.015625f, typeid(EaseQuinticActionInOut)},
    {"EaseCircleActionIn", maker<EaseCircleActionIn>(), 0.03175416f, typeid(EaseCircleActionIn)},
    {"EaseCircleActionOut", maker<EaseCircleActionOut>(), 0.66143783f, typeid(EaseCircleActionOut)},
    {"EaseCircleActionInOut", maker<EaseCircleActionInOut>(), 0.0669873f, typeid(EaseCircleActionInOut)},
    {"EaseBezierAction",
     [](ActionInterval* action) -> ActionEase* {
         // The four control values are set after create(), so maker() cannot build this row. At t
         // = 0.25 they give 3 * 0.25 * 0.75^2 * 0.2 + 3 * 0.25^2 * 0.75 * 0.9 + 0.25^3 =
         // 0.2265625.
         EaseBezierAction* ease = EaseBezierAction::create(action);
         ease->setBezierParams(0.0f, 0.2f, 0.9f, 1.0f);
         return ease;
     },
     0.2265625f, typeid(EaseBezierAction), 0.0f, 1.0f, 0.0f}, // the reverse runs (1, 0.9, 0.2, 0): 1 to 0
};

TEST_F(ActionEaseTest, EachEaseFeedsItsInnerActionTheCurveOfTheFraction) {
    // The loops would not notice a row that is missing from the table.
    ASSERT_EQ(std::size(kEases), 30u);
    for (const EaseRow& row : kEases) {
        SCOPED_TRACE(row.name);
        RecordingInterval* recorder = inner();
        ActionEase* ease = row.make(recorder);
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->getInnerAction(), recorder);
        EXPECT_FLOAT_EQ(ease->getDuration(), 1.0f);
        Node* n = node();
        run(ease, n);
        EXPECT_EQ(recorder->getTarget(), n); // started with the ease
        // The first frame shows fraction 0 whatever its length, so a one-second action needs five
        // frames of 0.25 s to reach 1; entries 0, 1 and 4 are then t = 0, 0.25 and 1.
        frames(5, 0.25f);
        ASSERT_EQ(recorder->fractions.size(), 5u);
        EXPECT_NEAR(recorder->fractions[0], row.at0, 1e-6f);
        EXPECT_NEAR(recorder->fractions[1], row.atQuarter, 1e-6f);
        EXPECT_NEAR(recorder->fractions[4], row.at1, 1e-6f);
        EXPECT_EQ(takeLog().back(), "inner stop"); // stopped with the ease
    }
}

TEST_F(ActionEaseTest, ReversesWrapTheInnerReverseInTheNamedClassAndClonesCopyTheClass) {
    for (const EaseRow& row : kEases) {
        SCOPED_TRACE(row.name);
        ActionEase* ease = row.make(MoveBy::create(1.0f, Vec2(8.0f, 0.0f)));
        ActionEase* reverse = ease->reverse();
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(typeid(*reverse), row.reverseType);
        ActionEase* clone = ease->clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(typeid(*clone), typeid(*ease));

        // The reverse moves back along the reversed move; the clone moves forward again.
        Node* n = node();
        n->setPositionX(8.0f);
        run(reverse, n);
        frames(5, 0.25f);
        // The reverse moves by -8 times its final fraction: the node is back at 0 with the default
        // 1, at 0.008 with 0.999, and still at 8 for the Bezier curve, whose reverse ends at 0.
        // The clone's move is relative, so it starts from there.
        const float back = 8.0f - 8.0f * row.reverseAt1;
        EXPECT_NEAR(n->getPositionX(), back, 1e-4f);
        run(clone, n);
        frames(5, 0.25f);
        EXPECT_NEAR(n->getPositionX(), back + 8.0f * row.at1, 1e-4f);

        // No reverse or clone of the inner action: none of the ease either.
        EXPECT_EQ(row.make(MoveTo::create(1.0f, Vec2()))->reverse(), nullptr);
    }
}

TEST_F(ActionEaseTest, ElasticAndBezierCopiesKeepTheirParameters) {
    // 0.6 differs from the default 0.3, so a reverse or clone that lost the period would show.
    EaseElasticIn* elastic = EaseElasticIn::create(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)), 0.6f);
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.6f);
    EXPECT_FLOAT_EQ(EaseElasticOut::create(MoveBy::create(1.0f, Vec2()))->getPeriod(), 0.3f);
    auto* reversed = dynamic_cast<EaseElasticOut*>(elastic->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getPeriod(), 0.6f);
    EXPECT_FLOAT_EQ(elastic->clone()->getPeriod(), 0.6f);

    // The Bezier reverse takes the control values in reverse order: (1, 0.9, 0.2, 0) at t = 0.25.
    RecordingInterval* recorder = inner();
    EaseBezierAction* bezier = EaseBezierAction::create(recorder);
    bezier->setBezierParams(0.0f, 0.2f, 0.9f, 1.0f);
    ActionEase* bezierReverse = bezier->reverse();
    ASSERT_NE(bezierReverse, nullptr);
    auto* reverseInner = dynamic_cast<RecordingInterval*>(bezierReverse->getInnerAction());
    ASSERT_NE(reverseInner, nullptr);
    EaseBezierAction* bezierClone = bezier->clone();
    auto* cloneInner = dynamic_cast<RecordingInterval*>(bezierClone->getInnerAction());
    ASSERT_NE(cloneInner, nullptr);
    run(bezierReverse, node());
    run(bezierClone, node());
    frames(2, 0.25f);
    ASSERT_EQ(reverseInner->fractions.size(), 2u);
    // 0.75^3 * 1 + 3 * 0.25 * 0.75^2 * 0.9 + 3 * 0.25^2 * 0.75 * 0.2 = 0.8296875; the last control
    // value, 0, adds nothing.
    EXPECT_NEAR(reverseInner->fractions[1], 0.8296875f, 1e-6f);
    ASSERT_EQ(cloneInner->fractions.size(), 2u);
    EXPECT_NEAR(cloneInner->fractions[1], 0.2265625f, 1e-6f);
}

TEST_F(ActionEaseTest, AnOvershootingEaseMovesPastTheEndAndBack) {
    Node* n = node();
    run(EaseBackIn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f))), n);
    // Three frames reach t = 0.5, where the curve gives about -0.0877; the move has to accept a
    // negative fraction and stands 8.77 points behind its start.
    frames(3, 0.25f);
    EXPECT_NEAR(n->getPositionX(), -8.76975f, 1e-3f);
    frames(2, 0.25f);
    EXPECT_NEAR(n->getPositionX(), 100.0f, 1e-3f);
}

TEST_F(ActionEaseTest, AnEaseWithoutAnInnerActionIsRefused) {
    test::LogCapture capture;
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr, 0.5f), nullptr);
    EXPECT_EQ(EaseBezierAction::create(nullptr), nullptr);
    const std::vector<std::string> lines = capture.takeLines();
    // One line for each refusal; only the text of the first is compared.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("action: an ease needs an inner action"), std::string::npos);
}

} // namespace
} // namespace tessel
