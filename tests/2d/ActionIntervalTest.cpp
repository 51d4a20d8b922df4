/*
 * Steps timed and instant actions through the manager with chosen frame lengths and checks what
 * each frame does. Recording actions and logging calls share the fixture's log, which is emptied
 * after a frame, so the order of starts, fractions, calls and stops within one frame can be
 * compared line by line. Composites are checked at the frames that cross a boundary between parts
 * or repetitions. The expected values for timed actions rest on one rule: the first step shows
 * fraction 0 and its time is not counted. Frame lengths are binary fractions so that elapsed times
 * add up exactly.
 */
#include "2d/ActionInterval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "ActionTestSupport.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using test::Lines;
using test::RecordingInterval;

class ActionIntervalTest : public test::ActionTest {
protected:
    // Recorders made here share one log, which shows the order of events across several of them.
    RecordingInterval* rec(const std::string& name, float durationSeconds) {
        return RecordingInterval::create(name, durationSeconds, &log);
    }
    CallFunc* call(const std::string& name) {
        return CallFunc::create([this, name] { log.push_back(name); });
    }
    /// One log per frame, for frames of dt seconds.
    std::vector<Lines> logPerFrame(int frameCount, float dt) {
        std::vector<Lines> perFrame;
        for (int i = 0; i < frameCount; ++i) {
            manager->update(dt);
            perFrame.push_back(takeLog());
        }
        return perFrame;
    }
};

TEST_F(ActionIntervalTest, TurnsFrameTimeIntoAClampedFractionAndEndsWhenTheDurationIsReached) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        float duration;
        // Frame lengths, one per update. The first is not counted: {0.75, 0.5, 0.5} with duration
        // 1 gives elapsed times 0, 0.5 and 1.
        std::vector<float> dts;
        std::vector<float> fractions;
        int framesUntilDone; // 0: still running after the last frame
    };
    // Only the fraction is clamped, not the elapsed time: after a frame of -0.5 s the fraction is
    // held at 0, and 0.75 s later the elapsed 0.25 s gives 0.25. With a NaN frame the fraction
    // counts as 1 yet the action goes on running, so showing 1 and being done are separate things.
    const Row rows[] = {
        {"the first step shows 0, each later one adds its dt",
         1.0f,
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
         5},
        {"the first step's dt is not counted", 1.0f, {0.75f, 0.5f, 0.5f}, {0.0f, 0.5f, 1.0f}, 3},
        {"a long frame is held at 1", 0.5f, {0.125f, 2.0f}, {0.0f, 1.0f}, 2},
        {"duration 0 completes on the second step", 0.0f, {0.125f, 0.125f}, {0.0f, 1.0f}, 2},
        {"a backwards frame is held at 0", 1.0f, {0.25f, -0.5f, 0.75f}, {0.0f, 0.0f, 0.25f}, 0},
        {"a fraction that is not a number counts as 1", 1.0f, {0.25f, nan}, {0.0f, 1.0f}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* n = node();
        RecordingInterval* action = run(rec("a", row.duration), n);
        // The manager drops a finished action, but its state is read afterwards; the retain keeps
        // it alive until the release below.
        action->retain();
        int doneAt = 0;
        for (size_t i = 0; i < row.dts.size(); ++i) {
            manager->update(row.dts[i]);
            if (doneAt == 0 && action->isDone()) {
                doneAt = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(action->fractions, row.fractions);
        EXPECT_EQ(doneAt, row.framesUntilDone);
        // A finished action has been stopped and dropped in the pass that finished it.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), row.framesUntilDone ? 0 : 1);
        action->release();
        takeLog();
    }
    // A zero duration is stored as FLT_EPSILON, so that dividing the elapsed time by it stays
    // defined.
    EXPECT_FLOAT_EQ(DelayTime::create(0.0f)->getDuration(), FLT_EPSILON);
}

TEST_F(ActionIntervalTest, SequenceRunsInstantPartsAtTheirPlace) {
    Node* n = node();
    // The variadic form needs the closing nullptr to find the end of its list.
    run(Sequence::create(call("c1"), rec("r1", 0.25f), call("c2"), rec("r2", 0.25f), call("c3"), nullptr), n);
    // The third frame brings the elapsed time to 0.25 s, the boundary: r1 gets its final 1 and
    // stop, then c2 runs and r2 starts at 0 without waiting for another frame. The sixth frame is
    // empty since the sequence was dropped in the fifth.
    EXPECT_EQ(logPerFrame(6, 0.125f), (std::vector<Lines>{
                                          {"c1", "r1 start", "r1 0"},
                                          {"r1 0.5"},
                                          {"r1 1", "r1 stop", "c2", "r2 start", "r2 0"},
                                          {"r2 0.5"},
                                          {"r2 1", "r2 stop", "c3"},
                                          {},
                                      }));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);
}

TEST_F(ActionIntervalTest, SequenceHandsOverInTheStepThatEndsThePart) {
    Node* n = node();
    // The call runs right after the move's final update and stop, in the same step.
    run(Sequence::create(rec("move", 0.25f), call("call")), n);
    EXPECT_EQ(logPerFrame(3, 0.125f),
              (std::vector<Lines>{{"move start", "move 0"}, {"move 0.5"}, {"move 1", "move stop", "call"}}));

    // One frame long enough to cross both parts: each gets its final update, in order.
    run(Sequence::create(rec("a", 0.25f), rec("b", 0.25f)), n);
    // The first frame's second is not counted; the next one takes the elapsed time to 1 s, past
    // both parts. b goes straight to 1 and is not shown 0.
    EXPECT_EQ(logPerFrame(2, 1.0f),
              (std::vector<Lines>{{"a start", "a 0"}, {"a 1", "a stop", "b start", "b 1", "b stop"}}));
}

TEST_F(ActionIntervalTest, SequenceCreationFoldsFromTheLeftAndCompletesASingleAction) {
    RecordingInterval* a = rec("a", 0.5f);
    Sequence* single = Sequence::create(a, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 0.5f);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Sequence::create(RefVector<FiniteTimeAction*>()), nullptr);

    RefVector<FiniteTimeAction*> three;
    three.pushBack(rec("a", 0.25f));
    three.pushBack(call("c"));
    three.pushBack(rec("b", 0.5f));
    Sequence* folded = Sequence::create(three);
    ASSERT_NE(folded, nullptr);
    EXPECT_FLOAT_EQ(folded->getDuration(), 0.75f);

    RefVector<FiniteTimeAction*> one;
    one.pushBack(rec("only", 0.25f));
    Sequence* fromOne = Sequence::create(one);
    ASSERT_NE(fromOne, nullptr);
    Node* n = node();
    run(fromOne, n);
    EXPECT_EQ(logPerFrame(3, 0.125f),
              (std::vector<Lines>{{"only start", "only 0"}, {"only 0.5"}, {"only 1", "only stop"}}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);
}

TEST_F(ActionIntervalTest, SpawnPadsTheShorterPartWithADelay) {
    Node* n = node();
    n->setOpacity(255);
    Spawn* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(8.0f, 0.0f)), FadeTo::create(0.5f, 0));
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    run(spawn, n);
    struct Frame {
        float x;
        int opacity;
    };
    // At 0.25 s the fade is halfway, and 127.5 is cut to 127. After 0.5 s it holds 0 while the
    // move goes on to 8.
    const Frame expected[] = {{0.0f, 255}, {2.0f, 127}, {4.0f, 0}, {6.0f, 0}, {8.0f, 0}};
    for (const Frame& frame : expected) {
        manager->update(0.25f);
        EXPECT_FLOAT_EQ(n->getPositionX(), frame.x);
        EXPECT_EQ(n->getOpacity(), frame.opacity);
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);

    // An instant part is lengthened too and runs in the spawn's first step.
    run(Spawn::create(call("c"), rec("r", 0.25f)), n);
    // r start comes before c although c is the first part: both parts are started before either
    // gets its first update.
    EXPECT_EQ(logPerFrame(2, 0.125f), (std::vector<Lines>{{"r start", "c", "r 0"}, {"r 0.5"}}));
}

TEST_F(ActionIntervalTest, RepeatRestartsTheInnerActionAtEachRepetition) {
    Node* n = node();
    Repeat* repeat = Repeat::create(rec("r", 0.5f), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 1.5f);
    run(repeat, n);
    // Frames of 0.375 s: the whole moves in quarters, each repetition takes a third.
    const std::vector<Lines> perFrame = logPerFrame(5, 0.375f);
    ASSERT_EQ(perFrame.size(), 5u);
    EXPECT_EQ(perFrame[0], (Lines{"r start", "r 0"}));
    // 0.375 of 0.5 s is 0.75. The next frame stands at 0.75 s, which is 0.25 s or half of the
    // second repetition; the one after at 1.125 s, a quarter into the third.
    EXPECT_EQ(perFrame[1], (Lines{"r 0.75"}));
    // Crossing into a repetition feeds the inner action its own fraction of that repetition.
    EXPECT_EQ(perFrame[2], (Lines{"r 1", "r stop", "r start", "r 0.5"}));
    EXPECT_EQ(perFrame[3], (Lines{"r 1", "r stop", "r start", "r 0.25"}));
    // No start follows the last repetition. The inner action is stopped twice in this frame, so
    // its stop must bear being repeated.
    EXPECT_EQ(perFrame[4], (Lines{"r 1", "r stop", "r stop"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);

    // A call at the end of each repetition runs once per repetition, when the repetition reaches its end
    // (the repetition's closing update does not run it again).
    int calls = 0;
    // Each repetition lasts 0.5 s, as the call takes no time; with frames of 0.25 s the ends fall
    // in the third and fifth.
    run(Repeat::create(Sequence::create(rec("m", 0.5f), CallFunc::create([&calls] { ++calls; })), 2), n);
    std::vector<int> callsPerFrame;
    for (int i = 0; i < 5; ++i) {
        manager->update(0.25f);
        callsPerFrame.push_back(calls);
    }
    EXPECT_EQ(callsPerFrame, (std::vector<int>{0, 0, 1, 1, 2}));
}

TEST_F(ActionIntervalTest, RepeatOfAnInstantActionRunsItOnceFewerAllInTheLastStep) {
    struct Row {
        unsigned int times;
        int calls;
    };
    // One call fewer than the count, and a count of 0 gives 0 calls instead of wrapping round
    // below zero.
    const Row rows[] = {{3, 2}, {1, 0}, {0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.times);
        Node* n = node();
        int calls = 0;
        Repeat* repeat = Repeat::create(CallFunc::create([&calls] { ++calls; }), row.times);
        run(repeat, n);
        // The first step only shows fraction 0 and calls nothing; the second passes the tiny
        // duration and makes the calls at once.
        manager->update(0.25f);
        EXPECT_EQ(calls, 0);
        manager->update(0.25f);
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);

        // A clone asks for the same count, so it behaves the same.
        calls = 0;
        Repeat* copy = Repeat::create(CallFunc::create([&calls] { ++calls; }), row.times)->clone();
        run(copy, n);
        frames(2, 0.25f);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(ActionIntervalTest, RepeatForeverKeepsItsPhaseOverManyFrames) {
    Node* n = node();
    // 8 points per second; frames of 3/8 s cross repetition ends at varying phases.
    run(RepeatForever::create(MoveBy::create(1.0f, Vec2(8.0f, 0.0f))), n);
    for (int frame = 1; frame <= 1000; ++frame) {
        // Each frame after the first moves 3 points. The fourth stands at 1.125 s: dropping the
        // 0.125 s beyond the repetition's end would leave the node at 8 instead of 9.
        manager->update(0.375f);
        // The first frame's time is not counted, as for any interval action.
        ASSERT_FLOAT_EQ(n->getPositionX(), 3.0f * static_cast<float>(frame - 1)) << "frame " << frame;
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 1);
}

TEST_F(ActionIntervalTest, RepeatForeverCarriesTheOvershootIntoTheNextRepetition) {
    Node* n = node();
    RecordingInterval* inner = rec("r", 0.25f);
    run(RepeatForever::create(inner), n);
    manager->update(0.125f);
    manager->update(0.125f);
    manager->update(0.25f);   // elapsed 0.375: 0.125 past the end
    manager->update(0.6875f); // elapsed 0.8125: past a whole repetition more, the phase 0.0625 is kept
    // The third update ends a repetition with 1, restarts at 0 and goes on to 0.125 / 0.25 = 0.5.
    // The fourth lands 0.5625 s beyond the next end, two whole repetitions and 0.0625 s; the whole
    // ones are skipped without updates and the rest gives 0.25.
    EXPECT_EQ(inner->fractions, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.25f}));
}

TEST_F(ActionIntervalTest, ReversingASequenceReversesThePartsAndTheirOrder) {
    Node* n = node();
    Sequence* sequence =
        Sequence::create(MoveBy::create(0.25f, Vec2(8.0f, 0.0f)), RotateBy::create(0.25f, 90.0f));
    Sequence* reversed = sequence->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 0.5f);
    // The pose the forward sequence would leave from rotation 0 and x 0, which its reverse has to
    // undo.
    n->setRotation(90.0f);
    n->setPositionXY(8.0f, 0.0f);
    run(reversed, n);
    manager->update(0.125f);
    manager->update(0.125f);
    EXPECT_FLOAT_EQ(n->getRotation(), 45.0f); // the turn comes first
    EXPECT_FLOAT_EQ(n->getPositionX(), 8.0f);
    frames(3, 0.125f);
    EXPECT_FLOAT_EQ(n->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);

    // A part without a reverse leaves the composite without one.
    EXPECT_EQ(Sequence::create(MoveTo::create(1.0f, Vec2()), DelayTime::create(1.0f))->reverse(), nullptr);
    // One reversible part is not enough: the move has a reverse, the fade-to has none.
    EXPECT_EQ(Spawn::create(MoveBy::create(1.0f, Vec2()), FadeTo::create(1.0f, 0))->reverse(), nullptr);
    EXPECT_EQ(Repeat::create(TintTo::create(1.0f, 0, 0, 0), 2)->reverse(), nullptr);
    EXPECT_EQ(RepeatForever::create(ScaleTo::create(1.0f, 2.0f))->reverse(), nullptr);
}

// Instant actions ----------------------------------------------------------------------------------

TEST_F(ActionIntervalTest, InstantActionsActInTheFirstPassAndAreDroppedInIt) {
    Node* n = node();
    n->setVisible(false);
    run(Show::create(), n);
    EXPECT_FALSE(n->isVisible()); // started, not yet run
    manager->update(0.0f);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);

    run(Hide::create(), n);
    manager->update(0.0f);
    EXPECT_FALSE(n->isVisible());

    // An empty function object runs and does nothing.
    run(CallFunc::create(nullptr), n);
    manager->update(0.0f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);

    // A paused record keeps an instant action until the node resumes.
    int calls = 0;
    run(RepeatForever::create(DelayTime::create(1.0f)), n);
    // The endless delay gives the node a running action, so there is something to pause before the
    // call is added.
    manager->pauseTarget(n);
    run(CallFunc::create([&calls] { ++calls; }), n);
    frames(3, 0.25f);
    EXPECT_EQ(calls, 0);
    manager->resumeTarget(n);
    manager->update(0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionIntervalTest, CallFuncNReceivesTheNodeAlsoAsTheSecondPartOfASequence) {
    Node* n = node();
    std::vector<Node*> seen;
    CallFuncN* callN = CallFuncN::create([&seen](Node* target) { seen.push_back(target); });
    run(Sequence::create(DelayTime::create(0.125f), callN), n);
    frames(2, 0.125f);
    EXPECT_EQ(seen, (std::vector<Node*>{n}));

    // The reverse and the clone call the same function again.
    run(callN->reverse(), n);
    run(callN->clone(), n);
    manager->update(0.0f);
    EXPECT_EQ(seen, (std::vector<Node*>{n, n, n}));
}

TEST_F(ActionIntervalTest, RemoveSelfInASequenceRemovesTheNodeInTheStepTheMoveEnds) {
    Node* parent = node();
    Node* child = node();
    parent->addChild(child);
    run(Sequence::create(MoveTo::create(0.25f, Vec2(4.0f, 4.0f)), RemoveSelf::create(true)), child);
    frames(2, 0.125f);
    EXPECT_EQ(child->getParent(), parent);
    manager->update(0.125f);
    EXPECT_EQ(child->getParent(), nullptr);
    // The move's final update came before the removal, so the node left at its exact end point.
    EXPECT_EQ(child->getPosition(), Vec2(4.0f, 4.0f));
    // The cleanup dropped the sequence that was running the removal; the pass let it finish safely.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), 0);

    // Without cleanup the node's other actions stay.
    parent->addChild(child);
    run(RepeatForever::create(DelayTime::create(1.0f)), child);
    run(RemoveSelf::create(false), child);
    manager->update(0.125f);
    EXPECT_EQ(child->getParent(), nullptr);
    // The endless delay is still counted; the removal itself was dropped after it ran.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), 1);
}

TEST_F(ActionIntervalTest, InstantReversesAndClonesAreTheDocumentedActions) {
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Show*>(Hide::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Show*>(Show::create()->clone()), nullptr);
    RemoveSelf* removal = RemoveSelf::create(false);
    // The flag has to be carried over: a copy that fell back to cleaning up would also drop the
    // node's other actions.
    EXPECT_FALSE(removal->reverse()->isCleanup());
    EXPECT_FALSE(removal->clone()->isCleanup());
    EXPECT_NE(dynamic_cast<ExtraAction*>(ExtraAction::create()->reverse()), nullptr);
    EXPECT_FLOAT_EQ(Show::create()->getDuration(), 0.0f);
}

TEST_F(ActionIntervalTest, NullPartsAreRefusedWithALogLine) {
    test::LogCapture capture;
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Spawn::create(nullptr, DelayTime::create(1.0f)), nullptr);
    const std::vector<std::string> lines = capture.takeLines();
    // Three refusals but two lines: the spawn with a null part returns null without logging.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("action: a repeat needs an action"), std::string::npos);
    EXPECT_NE(lines[1].find("action: a repeat-forever needs an action"), std::string::npos);
}

} // namespace
} // namespace tessel
