// The timeline action run by a node's action manager, stepped through the director's scheduler with
// exact frame times: the one-interval rule, the end frame, loops, clips, callbacks, binding by action
// tag, clones and the listeners.
#include "editor-support/timeline/ActionTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/timeline/EventFrame.h"
#include "editor-support/timeline/PositionFrame.h"

namespace tessel::test {
namespace {

using mosaic::timeline::ActionTimeline;
using mosaic::timeline::AnimationInfo;
using mosaic::timeline::EventFrame;
using mosaic::timeline::PositionFrame;
using mosaic::timeline::Timeline;
using Lines = std::vector<std::string>;

// A "Position" timeline moving x by one point per frame from (0, 0) at frame 0 to (60, 0) at frame 60.
Timeline* rampTimeline(int actionTag, float endX = 60.0f, unsigned endFrame = 60) {
    // With the defaults the slope is 60 / 60, so x equals the frame number and the tests can
    // compare a node's position directly with the current frame.
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(actionTag);
    PositionFrame* first = PositionFrame::create();
    PositionFrame* last = PositionFrame::create();
    // Only the last key frame is given an index and a position; the first stays as created, which
    // the ramp needs to be frame 0 at (0, 0).
    last->setFrameIndex(endFrame);
    last->setPosition(Vec2(endX, 0.0f));
    timeline->addFrame(first);
    timeline->addFrame(last);
    return timeline;
}

// Fixture around one action on one moving node. runRamp() has to come first, because it fills root
// and moved; recordLandings() then hangs callbacks on the action that write into landed and
// lastFrameCalls.
class ActionTimelineTest : public TimelineTest {
protected:
    // An action of 60 frames moving the node of action tag 1, run on a running root holding that node.
    ActionTimeline* runRamp() {
        root = keepRunning(taggedNode(0));
        moved = taggedNode(1);
        // The tree and the timeline are both complete before runAction(), because timelines are
        // bound to nodes by action tag when the action starts.
        root->addChild(moved);
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(60);
        action->addTimeline(rampTimeline(1));
        root->runAction(action);
        return action;
    }
    // Records the frames that steps land on through a callback on every frame 0..60.
    void recordLandings(ActionTimeline* action) {
        for (int f = 0; f <= 60; ++f) {
            // f is captured by value, since the callback runs long after the loop has moved on. A
            // frame that is stepped over leaves a gap: landings 2, 4 mean that frame 3 was never
            // landed on.
            action->addFrameEndCallFunc(f, "record", [this, f] { landed.push_back(f); });
        }
        // Counted apart from the callback on frame 60, so a test can tell the two kinds of end
        // notice from each other.
        action->setLastFrameCallFunc([this] { ++lastFrameCalls; });
    }

    Node* root = nullptr;
    Node* moved = nullptr;
    std::vector<int> landed;
    int lastFrameCalls = 0;
};

// Running an action only attaches it. Ten frames' worth of time leaves it at frame 0, and isDone()
// stays false because an idle action is not a finished one.
TEST_F(ActionTimelineTest, ANewActionDoesNotAdvanceUntilItIsPlayed) {
    ActionTimeline* action = runRamp();
    ticks(10, 1.0f / 60.0f);
    EXPECT_EQ(action->getCurrentFrame(), 0);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_FALSE(action->isDone());
}

TEST_F(ActionTimelineTest, StepsOfOneFrameAdvanceTheFrameAndTheEndFrameRunsItsCallbacksOnce) {
    ActionTimeline* action = runRamp();
    recordLandings(action);
    action->gotoFrameAndPlay(0, 60, false);
    // 70 steps for 60 frames leave some over, so the action is still stepped after its end; the
    // counts of exactly one below show that those extra steps do not run the end callbacks again.
    ticks(70, 1.0f / 60.0f);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getCurrentFrame(), 60);
    EXPECT_FLOAT_EQ(moved->getPositionX(), 60.0f);
    EXPECT_EQ(lastFrameCalls, 1);
    // Stops the test here on an empty list, since back() on an empty vector is undefined.
    ASSERT_FALSE(landed.empty());
    EXPECT_EQ(landed.back(), 60);
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 60), 1);
    // Each step lands one frame on, or two after a step the one-interval rule swallowed.
    for (size_t i = 1; i < landed.size(); ++i) {
        // The lower bound rules out landing twice on a frame or going backwards; the upper one
        // allows a single swallowed step and no more.
        EXPECT_GE(landed[i] - landed[i - 1], 1);
        EXPECT_LE(landed[i] - landed[i - 1], 2);
    }
}

TEST_F(ActionTimelineTest, StepsOfTwoFramesSkipTheCallbacksOfFramesNotLandedOnButNotTheEndFrame) {
    ActionTimeline* action = runRamp();
    recordLandings(action);
    action->gotoFrameAndPlay(0, 60, false);
    // At two frames a step, 60 frames take about 30 steps; 40 leave room for the end to be reached
    // and passed.
    ticks(40, 1.0f / 30.0f);
    EXPECT_LT(landed.size(), 40u);
    EXPECT_EQ(landed.back(), 60);
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 60), 1);
    EXPECT_EQ(lastFrameCalls, 1);
    // Counts the gaps of two frames or more: landings 2, 4, 5 give one. Only a majority is asked
    // for, so a few shorter steps do not fail the test.
    size_t skipped = 0;
    for (size_t i = 1; i < landed.size(); ++i) {
        skipped += landed[i] - landed[i - 1] >= 2 ? 1 : 0;
    }
    EXPECT_GT(skipped, landed.size() / 2);
}

TEST_F(ActionTimelineTest, HalfFrameStepsMoveTheTimelinesOnEverySecondStep) {
    ActionTimeline* action = runRamp();
    action->gotoFrameAndPlay(0, 60, false);
    std::vector<float> xs;
    // Eight steps of 1/120 s are four frames of time, and x is sampled after each step to see
    // which of them moved the node.
    for (int i = 0; i < 8; ++i) {
        ticks(1, 1.0f / 120.0f);
        xs.push_back(moved->getPositionX());
    }
    int moves = 0;
    for (size_t i = 1; i < xs.size(); ++i) {
        moves += xs[i] != xs[i - 1] ? 1 : 0;
    }
    // The first sample has nothing to be compared with. Moves on steps 2, 4, 6 and 8 count as
    // four, while moves on steps 1, 3, 5 and 7 count as three.
    EXPECT_GE(moves, 3);
    EXPECT_LE(moves, 4);
    // 8 * 0.5 gives frame 4; the tolerance of one frame covers time that has been taken in but not
    // yet shown.
    EXPECT_NEAR(moved->getPositionX(), 4.0f, 1.0f);
}

TEST_F(ActionTimelineTest, ALoopJumpsBackToTheStartWithoutItsCallbacksAndRunsTheEndOnEveryPass) {
    ActionTimeline* action = runRamp();
    int startCalls = 0;
    int endCalls = 0;
    action->addFrameEndCallFunc(2, "start", [&] { ++startCalls; });
    action->addFrameEndCallFunc(6, "end", [&] { ++endCalls; });
    action->setLastFrameCallFunc([&] { ++lastFrameCalls; });
    action->gotoFrameAndPlay(2, 6, true);
    for (int pass = 0; pass < 3; ++pass) {
        // The step limit turns a loop that never reaches frame 6 into a failed expectation instead
        // of a hang. The distance from 2 to 6 is only four frames, so 10 is ample.
        for (int steps = 0; action->getCurrentFrame() != 6 && steps < 10; ++steps) {
            ticks(1, 1.0f / 60.0f);
        }
        EXPECT_EQ(action->getCurrentFrame(), 6) << "pass " << pass;
        EXPECT_FLOAT_EQ(moved->getPositionX(), 6.0f);
        // The action rests on the end frame until a later step takes it back, so this waits for
        // the frame to change, for three steps at most.
        for (int steps = 0; action->getCurrentFrame() == 6 && steps < 3; ++steps) {
            ticks(1, 1.0f / 60.0f);
        }
        EXPECT_EQ(action->getCurrentFrame(), 2) << "pass " << pass;
        EXPECT_TRUE(action->isPlaying());
        EXPECT_FLOAT_EQ(moved->getPositionX(), 2.0f);
    }
    // Frame 2 is reached four times, once through gotoFrameAndPlay() and once after each pass, but
    // by a jump each time, so its callback stays silent. Frame 6 is stepped onto once per pass.
    EXPECT_EQ(startCalls, 0);
    EXPECT_EQ(endCalls, 3);
    EXPECT_EQ(lastFrameCalls, 3);
}

TEST_F(ActionTimelineTest, ClipsPlayByNameAndUnknownNamesOrFramesOutsideTheRangeChangeNothing) {
    ActionTimeline* action = runRamp();
    int clipEnds = 0;
    AnimationInfo walk("walk", 10, 20);
    walk.clipEndCallBack = [&] { ++clipEnds; };
    action->addAnimationInfo(walk);
    AnimationInfo duplicate("walk", 0, 5);
    // Adding 100 makes a wrongly kept duplicate visible: clipEnds would then differ from the 1
    // expected below.
    duplicate.clipEndCallBack = [&] { clipEnds += 100; };
    action->addAnimationInfo(duplicate);
    EXPECT_EQ(action->getAnimationInfo("walk").endIndex, 20);

    // No clip is called "run", so the call must leave the action idle and not start some default
    // range.
    action->play("run", false);
    EXPECT_FALSE(action->isPlaying());
    action->play("walk", false);
    EXPECT_EQ(action->getStartFrame(), 10);
    EXPECT_EQ(action->getEndFrame(), 20);
    // play() applies the start frame at once; x is already 10 before any step has been taken.
    EXPECT_FLOAT_EQ(moved->getPositionX(), 10.0f);
    // 25 lies outside the playing range 10..20, so the request is dropped and not clamped to 20.
    action->setCurrentFrame(25);
    EXPECT_EQ(action->getCurrentFrame(), 10);
    ticks(20, 1.0f / 60.0f);
    EXPECT_EQ(clipEnds, 1);
    EXPECT_FLOAT_EQ(moved->getPositionX(), 20.0f);

    action->removeAnimationInfo("walk");
    EXPECT_FALSE(action->isAnimationInfoExists("walk"));
    // Plays the same range 10..20 by hand. With the clip removed its end callback is gone too, so
    // the count stays at 1.
    action->gotoFrameAndPlay(10, 20, false);
    ticks(20, 1.0f / 60.0f);
    EXPECT_EQ(clipEnds, 1);
}

TEST_F(ActionTimelineTest, CallbacksOfOneFrameRunInAscendingKeyOrderAndMayChangeTheCallbacks) {
    ActionTimeline* action = runRamp();
    Lines order;
    // "b" is added before "a" on purpose: the order of running must come from the keys, not from
    // the order of adding.
    action->addFrameEndCallFunc(1, "b", [&] {
        order.push_back("b");
        action->removeFrameEndCallFunc(1, "a");
    });
    action->addFrameEndCallFunc(1, "a", [&] {
        order.push_back("a");
        // Adds to the frame whose callbacks are being run. "c" must not join the current round,
        // only the next one.
        action->addFrameEndCallFunc(1, "c", [&] { order.push_back("c"); });
    });
    // Calling an empty std::function throws, so a null callback must never be invoked when the
    // frame is emitted.
    action->addFrameEndCallFunc(1, "empty", nullptr);
    action->emitFrameEndCallFuncs(1);
    EXPECT_EQ(order, (Lines{"a", "b"}));
    action->emitFrameEndCallFuncs(1);
    // The second round lacks "a", which "b" removed in the first, and gains "c". "b" asks for the
    // removal again, which does nothing for a key already gone.
    EXPECT_EQ(order, (Lines{"a", "b", "b", "c"}));
    action->removeFrameEndCallFuncs(1);
    action->emitFrameEndCallFuncs(1);
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(ActionTimelineTest, StartingBindsByActionTagTheLastNodeVisitedWinsAndTheTagIsTheTargets) {
    Node* top = keepRunning(taggedNode(0));
    top->setTag(42);
    // Three nodes share action tag 7: a child of the root, its own child, and a node under a later
    // sibling that is visited after both.
    Node* first = taggedNode(7);
    Node* inner = taggedNode(7);
    Node* last = taggedNode(7);
    Node* plain = Node::create();
    top->addChild(first);
    first->addChild(inner);
    top->addChild(plain);
    plain->addChild(last);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(60);
    Timeline* seven = rampTimeline(7);
    Timeline* orphan = rampTimeline(9);
    action->addTimeline(seven);
    // Adding the same timeline again is ignored, which is why two timelines are counted after
    // three calls.
    action->addTimeline(seven);
    action->addTimeline(orphan);
    EXPECT_EQ(action->getTimelines().size(), 2u);
    top->runAction(action);
    // The action takes over the tag of its target when it starts, which is how it can later be
    // looked up through the node.
    EXPECT_EQ(action->getTag(), 42);
    EXPECT_EQ(top->getActionByTag(42), action);
    EXPECT_EQ(seven->getFrames().at(0)->getNode(), last);
    // No node carries action tag 9, so this timeline stays unbound; the jump to frame 30 below has
    // to cope with its null node.
    EXPECT_EQ(orphan->getFrames().at(0)->getNode(), nullptr);
    action->gotoFrameAndPause(30);
    EXPECT_FLOAT_EQ(last->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(first->getPositionX(), 0.0f);
}

TEST_F(ActionTimelineTest, ClonesPlayIndependentlyWithTheSameTimelinesDurationSpeedAndClips) {
    ActionTimeline* prototype = ActionTimeline::create();
    prototype->setDuration(60);
    prototype->setTimeSpeed(2.0f);
    prototype->addTimeline(rampTimeline(1));
    prototype->addAnimationInfo(AnimationInfo("all", 0, 60));
    prototype->addFrameEndCallFunc(3, "other", [] {});
    ActionTimeline* a = prototype->clone();
    ActionTimeline* b = prototype->clone();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getDuration(), 60);
    EXPECT_FLOAT_EQ(a->getTimeSpeed(), 2.0f);
    EXPECT_TRUE(a->isAnimationInfoExists("all"));
    ASSERT_EQ(a->getTimelines().size(), 1u);
    // The clone needs timelines of its own, because a timeline's frames hold the node they are
    // bound to and two running actions bind different nodes.
    EXPECT_NE(a->getTimelines().at(0), prototype->getTimelines().at(0));

    Node* nodeA = taggedNode(1);
    Node* nodeB = taggedNode(1);
    keepRunning(taggedNode(0, Node::create()))->addChild(nodeA);
    Node* rootB = keepRunning(Node::create());
    rootB->addChild(nodeB);
    nodeA->getParent()->runAction(a);
    rootB->runAction(b);
    a->play("all", false);
    ticks(5, 1.0f / 60.0f);
    // b is parked at 40 while a is still near 10, so shared frames or a shared clock would show up
    // in one of the two positions.
    b->gotoFrameAndPause(40);
    EXPECT_FLOAT_EQ(nodeA->getPositionX(), float(a->getCurrentFrame()));
    // Five steps at speed 2 are ten frames, with one allowed to be missing. At normal speed the
    // action would be near 5, so this also proves that the copied speed is used.
    EXPECT_GE(a->getCurrentFrame(), 9);
    EXPECT_FLOAT_EQ(nodeB->getPositionX(), 40.0f);
    EXPECT_EQ(prototype->getCurrentFrame(), 0);
}

TEST_F(ActionTimelineTest, ANegativeSpeedRunsTheClockBackNoFurtherThanTheStartFrame) {
    ActionTimeline* action = runRamp();
    recordLandings(action);
    // The range is 5..60 with play beginning at frame 20, so there are 15 frames to run back
    // before the start is met.
    action->gotoFrameAndPlay(5, 60, 20, false);
    action->setTimeSpeed(-1.0f);
    ticks(60, 1.0f / 60.0f);
    EXPECT_EQ(action->getCurrentFrame(), 5);
    EXPECT_FLOAT_EQ(moved->getPositionX(), 5.0f);
    ASSERT_FALSE(landed.empty());
    EXPECT_EQ(*std::min_element(landed.begin(), landed.end()), 5);
    // Most of the 60 steps happen with the clock already held at 5. One landing means that holding
    // there does not run the callback over and over.
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 5), 1);
}

TEST_F(ActionTimelineTest, EventFramesReachTheListenerWhenPassedButNeverOutsideThePlayingRange) {
    ActionTimeline* action = runRamp();
    Timeline* events = Timeline::create();
    events->setActionTag(1);
    // Frame 5 lies before the range 10..20 played below and must stay unheard; 12 and 15 lie
    // inside it.
    for (unsigned index : {5u, 12u, 15u}) {
        EventFrame* frame = EventFrame::create();
        frame->setFrameIndex(index);
        frame->setEvent(tessel::joinText("at ", index));
        events->addFrame(frame);
    }
    action->addTimeline(events);
    // Bound again now that the event timeline is there.
    action->startWithTarget(root);
    Lines heard;
    action->setFrameEventCallFunc([&](mosaic::timeline::Frame* frame) {
        // The cast is unchecked and relies on event frames being the only ones handed to this
        // listener, although the action holds position frames as well.
        heard.push_back(static_cast<EventFrame*>(frame)->getEvent());
    });
    action->gotoFrameAndPlay(10, 20, false);
    ticks(1, 1.0f / 60.0f);
    ticks(1, 10.0f / 60.0f); // one long step jumps over 12 and 15
    // Carries the clock on to the end of the range, to show that events already passed are not
    // reported a second time.
    ticks(10, 1.0f / 60.0f);
    EXPECT_EQ(heard, (Lines{"at 12", "at 15"}));
    action->clearFrameEventCallFunc();
    // Passes 12 and 15 again with no listener set; the list must not grow.
    action->gotoFrameAndPlay(10, 20, false);
    ticks(15, 1.0f / 60.0f);
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
} // namespace tessel::test
