// Key frames on real nodes: what each kind sets on enter and between two key frames, the easing table,
// tween off, the colour and opacity bounds, inner-action and event frames, and clones.
#include "editor-support/timeline/Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/AlphaFrame.h"
#include "editor-support/timeline/AnchorPointFrame.h"
#include "editor-support/timeline/BlendFuncFrame.h"
#include "editor-support/timeline/ColorFrame.h"
#include "editor-support/timeline/EventFrame.h"
#include "editor-support/timeline/InnerActionFrame.h"
#include "editor-support/timeline/PositionFrame.h"
#include "editor-support/timeline/RotationSkewFrame.h"
#include "editor-support/timeline/ScaleFrame.h"
#include "editor-support/timeline/TextureFrame.h"
#include "editor-support/timeline/Timeline.h"
#include "editor-support/timeline/VisibleFrame.h"
#include "editor-support/timeline/ZOrderFrame.h"

namespace tessel::test {
namespace {

using namespace mosaic::timeline;

// Two key frames of one kind at 0 and 10 on a timeline bound to the node, jumped to the frame.
template <class F, class Setup> Timeline* twoFrames(Node* node, Setup setup, unsigned jumpTo) {
    // F is the frame kind and setup fills in its values. The generic lambdas passed in get the
    // concrete type, so they can call setters that the base frame lacks.
    Timeline* timeline = Timeline::create();
    F* first = F::create();
    F* second = F::create();
    // Ten frames apart, a jump to frame 5 is a progress of exactly 0.5.
    second->setFrameIndex(10);
    setup(first, second);
    timeline->addFrame(first);
    timeline->addFrame(second);
    // The node has to be bound before the jump, since entering a frame writes straight to it.
    timeline->setNode(node);
    timeline->gotoFrame(jumpTo);
    return timeline;
}

class FrameTest : public TimelineTest {};

TEST_F(FrameTest, EachInterpolatingKindSetsItsPropertyHalfwayBetweenItsKeyFrames) {
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    twoFrames<PositionFrame>(
        node,
        [](auto* a, auto* b) {
            a->setPosition({10, 20});
            b->setPosition({30, -20});
        },
        5);
    // Halfway between (10, 20) and (30, -20) is (20, 0). Each block below reuses the node, which
    // works because each kind writes a property of its own.
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f);
    twoFrames<ScaleFrame>(
        node,
        [](auto* a, auto* b) {
            a->setScaleX(1);
            a->setScaleY(2);
            b->setScaleX(3);
            b->setScaleY(0);
        },
        5);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
    twoFrames<RotationSkewFrame>(
        node,
        [](auto* a, auto* b) {
            a->setSkewX(0);
            a->setSkewY(90);
            b->setSkewX(40);
            b->setSkewY(10);
        },
        5);
    // The frame's skew values end up in the node's rotation skew: (0 + 40) / 2 = 20 and (90 + 10)
    // / 2 = 50.
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 20.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 50.0f);
    twoFrames<AnchorPointFrame>(
        node,
        [](auto* a, auto* b) {
            a->setAnchorPoint({0, 1});
            b->setAnchorPoint({1, 0});
        },
        5);
    EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(node->getAnchorPoint().y, 0.5f);
    twoFrames<ColorFrame>(
        node,
        [](auto* a, auto* b) {
            a->setColor({0, 100, 255});
            b->setColor({255, 100, 0});
        },
        5);
    // 127.5 is cut to 127 whether the channel rises from 0 or falls from 255; the equal green
    // values stay at 100.
    EXPECT_EQ(node->getColor().r, 127);
    EXPECT_EQ(node->getColor().g, 100);
    EXPECT_EQ(node->getColor().b, 127);
    twoFrames<AlphaFrame>(
        node,
        [](auto* a, auto* b) {
            a->setAlpha(255);
            b->setAlpha(55);
        },
        5);
    // 255 + (55 - 255) * 0.5 = 155.
    EXPECT_EQ(node->getOpacity(), 155);
}

TEST_F(FrameTest, TheSteppedKindsSetTheirPropertyOnEnterOnly) {
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    twoFrames<VisibleFrame>(
        node,
        [](auto* a, auto* b) {
            a->setVisible(false);
            b->setVisible(true);
        },
        5);
    EXPECT_FALSE(node->isVisible());
    twoFrames<ZOrderFrame>(
        node,
        [](auto* a, auto* b) {
            a->setZOrder(4);
            b->setZOrder(9);
        },
        7);
    // Frame 7 is nearer to the second key, yet the first key's 4 holds until frame 10 is entered;
    // nothing is blended or rounded.
    EXPECT_EQ(node->getLocalZOrder(), 4);
    // A node without a blend function and a node that is no sprite are passed over (sprites are drawn
    // in TimelineRenderTest).
    twoFrames<BlendFuncFrame>(
        node, [](auto* a, auto*) { a->setBlendFunc(BlendFunc::ADDITIVE); }, 3);
    twoFrames<TextureFrame>(
        node, [](auto* a, auto*) { a->setTextureName("absent.png"); }, 3);
}

TEST_F(FrameTest, AFrameWithoutTweenSetsItsValueOnEnterAndNeverInBetween) {
    Node* node = Node::create();
    Timeline* timeline = twoFrames<PositionFrame>(
        node,
        [](auto* a, auto* b) {
            a->setPosition({0, 0});
            a->setTween(false);
            // An easing type is set as well, to show that it has no effect while tweening is off.
            a->setTweenType(26);
            b->setPosition({100, 0});
        },
        0);
    // Covers every frame strictly between the keys, since a value that crept in at any one of them
    // would break the hold.
    for (unsigned f = 1; f < 10; ++f) {
        timeline->stepToFrame(f);
        EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f) << "frame " << f;
    }
    // Entering the second key frame sets its value in one jump from 0 to 100.
    timeline->stepToFrame(10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(FrameTest, TheTweenTypePicksTheEasingCurveOfTheProgress) {
    // Custom curve points (x, y): only the y values 0, 0.8, 1, 1 enter.
    const std::vector<float> curve{0, 0, 0.2f, 0.8f, 0.5f, 1.0f, 1, 1};
    // t is the raw progress handed to the frame and expected the eased one. Leaving params empty
    // makes a curve use its built-in values.
    struct Row {
        int type;
        std::vector<float> params;
        float t;
        float expected;
    };
    // The custom curve at 0.3 gives 0.3528 + 0.189 + 0.027 = 0.5688. The two elastic rows differ
    // only in period, and the changed sign proves that the first parameter is read.
    const Row rows[] = {
        {0, {}, 0.3f, 0.3f},
        {10000, {}, 0.3f, 0.3f},
        {-1, {}, 0.3f, 0.3f},
        {-1, {0.1f, 0.9f, 0.2f, 0.7f, 0.3f}, 0.3f, 0.3f}, // fewer than four points: linear
        {-1, curve, 0.3f, 3 * 0.8f * 0.3f * 0.49f + 3 * 1.0f * 0.09f * 0.7f + 0.027f},
        {1, {}, 0.5f, 1.0f - 0.70710678f},
        {3, {}, 0.25f, 0.14644661f},
        {4, {}, 0.5f, 0.25f},
        {5, {}, 0.5f, 0.75f},
        {7, {}, 0.5f, 0.125f},
        {16, {}, 0.0f, 0.0f},
        {16, {}, 0.5f, 0.03125f - 0.001f},
        {17, {}, 1.0f, 1.0f},
        {22, {}, 0.5f, -0.015625f},    // elastic in, period 0.3
        {22, {0.6f}, 0.5f, 0.015625f}, // the period from the first value
        {22, {}, 1.0f, 1.0f},
        {25, {}, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {29, {}, 0.5f, 0.765625f},
        {31, {}, 0.25f, 0.14644661f}, // unknown numbers ease as sine in-out
        {-2, {}, 0.25f, 0.14644661f},
    };
    Node* node = Node::create();
    for (const Row& row : rows) {
        Timeline* timeline = twoFrames<PositionFrame>(
            node,
            [&](auto* a, auto* b) {
                a->setTweenType(row.type);
                a->setEasingParams(row.params);
                b->setPosition({100, 0});
            },
            0);
        // Applies the progress directly, because stepping through ten frames only yields tenths
        // and could not reach 0.25.
        timeline->getFrames().at(0)->apply(row.t);
        // x runs from 0 to 100, so it reads as the eased progress times 100, and the tolerance
        // amounts to 1e-5 of the curve.
        EXPECT_NEAR(node->getPositionX(), 100.0f * row.expected, 1e-3f)
            << "type " << row.type << " at " << row.t << " with " << row.params.size() << " values";
    }
}

TEST_F(FrameTest, EqualNeighboursMakeNoCallsExceptOpacityWhichIsSetOnEveryApply) {
    Node* node = Node::create();
    Timeline* position = twoFrames<PositionFrame>(
        node,
        [](auto* a, auto* b) {
            a->setPosition({5, 5});
            b->setPosition({5, 5});
        },
        0);
    // Moves the node without the timeline knowing. A write from the frame would pull it back to 5,
    // so finding 7 proves that none was made.
    node->setPositionXY(7, 7);
    position->stepToFrame(4);
    EXPECT_FLOAT_EQ(node->getPositionX(), 7.0f);

    Timeline* alpha = twoFrames<AlphaFrame>(
        node,
        [](auto* a, auto* b) {
            a->setAlpha(200);
            b->setAlpha(200);
        },
        0);
    // The same trick with the opposite result: opacity is written even between equal keys, so the
    // foreign 9 is replaced by 200.
    node->setOpacity(9);
    alpha->stepToFrame(4);
    EXPECT_EQ(node->getOpacity(), 200);
}

TEST_F(FrameTest, OvershootingCurvesHoldColourAndOpacityInsideTheirRange) {
    Node* node = Node::create();
    // Back out overshoots to about 1.046 at 0.8: 250 would go to 261, which must not wrap round to 5.
    Timeline* color = twoFrames<ColorFrame>(
        node,
        [](auto* a, auto* b) {
            a->setColor({0, 0, 255});
            a->setTweenType(26);
            b->setColor({250, 0, 0});
        },
        8);
    EXPECT_EQ(node->getColor().r, 255);
    // Blue overshoots the other way, 255 - 255 * 1.046 being about -12, and has to stop at 0.
    EXPECT_EQ(node->getColor().b, 0);
    (void)color;
    twoFrames<AlphaFrame>(
        node,
        [](auto* a, auto* b) {
            a->setAlpha(0);
            a->setTweenType(26);
            b->setAlpha(250);
        },
        8);
    // 250 * 1.046 is about 261, held at 255 just like the red channel.
    EXPECT_EQ(node->getOpacity(), 255);
    // Scale simply overshoots.
    twoFrames<ScaleFrame>(
        node,
        [](auto* a, auto* b) {
            a->setTweenType(26);
            b->setScaleX(2);
            b->setScaleY(2);
        },
        8);
    // The first key keeps its created scale of 1, so the overshoot gives roughly 1 + 1.046 = 2.05,
    // with no bound applied.
    EXPECT_GT(node->getScaleX(), 2.0f);
}

TEST_F(FrameTest, ACloneKeepsKindValuesAndEasingButNoTimelineOrNode) {
    Node* node = Node::create();
    InnerActionFrame* inner = InnerActionFrame::create();
    inner->setFrameIndex(12);
    inner->setTween(false);
    inner->setTweenType(22);
    inner->setEasingParams({0.5f});
    inner->setInnerActionType(InnerActionFrame::NoLoopAction);
    inner->setStartFrameIndex(3);
    inner->setEndFrameIndex(8);
    inner->setAnimationName("walk");
    inner->setEnterWithName(true);
    // Binds the original to a node, so that the null node of the copy below means something.
    inner->setNode(node);
    // clone() is called through the frame interface; the dynamic cast checks that the copy is of
    // the same kind and not a plain frame.
    auto* copy = dynamic_cast<InnerActionFrame*>(inner->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrameIndex(), 12u);
    EXPECT_FALSE(copy->isTween());
    EXPECT_EQ(copy->getTweenType(), 22);
    EXPECT_EQ(copy->getEasingParams(), std::vector<float>{0.5f});
    EXPECT_EQ(copy->getInnerActionType(), InnerActionFrame::NoLoopAction);
    EXPECT_EQ(copy->getEndFrameIndex(), 8);
    EXPECT_EQ(copy->getAnimationName(), "walk");
    EXPECT_TRUE(copy->isEnterWithName());
    EXPECT_EQ(copy->getNode(), nullptr);
    EXPECT_EQ(copy->getTimeline(), nullptr);

    EventFrame* event = EventFrame::create();
    event->setEvent("hit");
    auto* eventCopy = dynamic_cast<EventFrame*>(event->clone());
    ASSERT_NE(eventCopy, nullptr);
    EXPECT_EQ(eventCopy->getEvent(), "hit");
    // This flag is what lets an event be reported when a long step jumps over its frame.
    EXPECT_TRUE(eventCopy->isEnterWhenPassed());
    // The lambda is called on the spot, only to build and colour a frame inside the expression
    // that clones it.
    auto* colorCopy = dynamic_cast<ColorFrame*>([] {
        ColorFrame* c = ColorFrame::create();
        c->setColor({1, 2, 3});
        return c;
    }()
                                                    ->clone());
    ASSERT_NE(colorCopy, nullptr);
    EXPECT_EQ(colorCopy->getColor().b, 3);
}

// The outer action holds an inner-action timeline for the nested node (action tag 3), which runs its
// own action of 30 frames under its node's tag.
class InnerActionFrameTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        Node* root = keepRunning(taggedNode(0));
        nested = taggedNode(3);
        // Must be set before runAction(), because the action copies its target's tag on starting
        // and the inner-action frame later searches by that tag.
        nested->setTag(77);
        root->addChild(nested);
        innerAction = ActionTimeline::create();
        innerAction->setDuration(30);
        innerAction->addAnimationInfo(AnimationInfo("blink", 4, 9));
        nested->runAction(innerAction);
        outer = ActionTimeline::create();
        // Shorter than the nested action's 30 frames on purpose, so that the outer length limits
        // what the nested one may play.
        outer->setDuration(20);
        root->runAction(outer);
    }
    // An inner-action frame at frameIndex, entered by a jump of the outer action.
    void enter(int type, const std::string& name, unsigned frameIndex, int start = 0, int end = 0) {
        Timeline* timeline = Timeline::create();
        InnerActionFrame* frame = InnerActionFrame::create();
        frame->setFrameIndex(frameIndex);
        frame->setInnerActionType(type);
        // Matters only for the SingleFrame type; the playing types take their range from the clip
        // name or from start and end.
        frame->setSingleFrameIndex(6);
        frame->setStartFrameIndex(start);
        frame->setEndFrameIndex(end);
        frame->setEnterWithName(true);
        frame->setAnimationName(name);
        timeline->addFrame(frame);
        // The frame needs the outer action to know how many frames are left. It is taken out again
        // at the end so that each row starts with an empty outer action.
        outer->addTimeline(timeline);
        // Bound by hand, since the outer action was started in SetUp() before this timeline
        // existed.
        timeline->setNode(nested);
        timeline->gotoFrame(frameIndex);
        outer->removeTimeline(timeline);
    }

    Node* nested = nullptr;
    ActionTimeline* innerAction = nullptr;
    ActionTimeline* outer = nullptr;
};

TEST_F(InnerActionFrameTest, TheFrameDrivesTheNestedActionFoundByTheNodesTag) {
    struct Row {
        int type;
        std::string name;
        unsigned frameIndex;
        int start, end;
        bool playing, loop;
        int startFrame, endFrame, currentFrame;
    };
    // A known clip name supplies its own range, 4..9 for "blink", and an unknown one falls back to
    // start and end. In the last row 0..15 shrinks to 0..10, because entering at frame 10 leaves
    // 20 - 10 frames.
    const Row rows[] = {
        {InnerActionFrame::SingleFrame, "", 0, 0, 0, false, false, 6, -1, 6},
        {InnerActionFrame::NoLoopAction, "blink", 0, 0, 0, true, false, 4, 9, 4},
        {InnerActionFrame::LoopAction, "-- ALL --", 0, 0, 0, true, true, 0, 20, 0}, // 30 cut to 20 - 0
        {InnerActionFrame::NoLoopAction, "unknown", 0, 2, 12, true, false, 2, 12, 2},
        {InnerActionFrame::NoLoopAction, "unknown", 10, 0, 15, true, false, 0, 10, 0}, // 10 frames left
    };
    for (const Row& row : rows) {
        // Stops and rewinds the nested action, so that a playing state left by the previous row
        // cannot satisfy this one.
        innerAction->gotoFrameAndPause(0);
        enter(row.type, row.name, row.frameIndex, row.start, row.end);
        EXPECT_EQ(innerAction->isPlaying(), row.playing) << row.name;
        EXPECT_EQ(innerAction->getStartFrame(), row.startFrame) << row.name;
        // -1 marks a row whose end frame is not checked, as for the single frame, which only parks
        // the action at 6.
        if (row.endFrame >= 0) {
            EXPECT_EQ(innerAction->getEndFrame(), row.endFrame) << row.name;
        }
        EXPECT_EQ(innerAction->getCurrentFrame(), row.currentFrame) << row.name;
    }
    // Being driven by frames must not change the tag, or the next lookup through the node would
    // fail.
    EXPECT_EQ(innerAction->getTag(), 77);
}

} // namespace
} // namespace tessel::test
