// The key frames of the older widget animations: the action each kind builds (checked by its effect on a
// node), the rotation by the difference, and the easing table.
#include "editor-support/mosaic/ActionFrame.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

using tessel::ActionInterval;
using tessel::Node;

// These tests make key frames as autoreleased objects, ask them for an action and drive it on a
// bare node. No action manager or running scene takes part: startWithTarget records where the node
// begins, and update is handed the progress directly. The result is read back from the node, from
// the action's dynamic type, or by comparison with a second action built by hand.
class ActionFrameTest : public tessel::test::TesselTest {
protected:
    // The first node makes the director's objects that live for the run.
    static void SetUpTestSuite() {
        Node::create();
        endFrame();
    }
    // Runs the action to its end on the node.
    static void finish(ActionInterval* action, Node* node) {
        // A failed assertion here leaves only this helper; the calling test runs on and reports
        // its own expectations too.
        ASSERT_NE(action, nullptr);
        action->startWithTarget(node);
        // The argument is the share of the way done, not seconds, so 1.0f lands on the end value
        // whatever the duration.
        action->update(1.0f);
    }
    // The autorelease pool owns the new frame, so a test neither deletes it nor may keep the
    // pointer beyond the pool's next clearing.
    template <class Frame> static Frame* frame() {
        auto* made = new Frame();
        made->autorelease();
        return made;
    }
};

// One node goes through all the kinds in turn, which works because each action writes a different
// property.
TEST_F(ActionFrameTest, EachKindBringsTheNodeToItsValue) {
    Node* node = Node::create();
    auto* move = frame<ActionMoveFrame>();
    move->setPosition(tessel::Vec2(12, -4));
    finish(move->getAction(1.0f), node);
    EXPECT_EQ(node->getPosition(), tessel::Vec2(12, -4));

    auto* scale = frame<ActionScaleFrame>();
    scale->setScaleX(2.0f);
    // The two factors differ so that swapped axes would show.
    scale->setScaleY(0.5f);
    finish(scale->getAction(1.0f), node);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);

    auto* tint = frame<ActionTintFrame>();
    tint->setColor(tessel::ColorRGB(10, 20, 30));
    finish(tint->getAction(1.0f), node);
    EXPECT_EQ(node->getColor(), tessel::ColorRGB(10, 20, 30));

    auto* fade = frame<ActionFadeFrame>();
    // The frame's opacity has not been set yet, so the first run shows its default of 255;
    // starting the node at 3 proves that the action brought it there.
    node->setOpacity(3);
    finish(fade->getAction(1.0f), node);
    EXPECT_EQ(node->getOpacity(), 255);
    fade->setOpacity(128);
    // A new action is asked for after the change, since the check is on the value the frame holds
    // when the action is built.
    finish(fade->getAction(1.0f), node);
    EXPECT_EQ(node->getOpacity(), 128);

    EXPECT_EQ(move->getFrameType(), kKeyframeMove);
    EXPECT_EQ(scale->getFrameType(), kKeyframeScale);
    EXPECT_EQ(tint->getFrameType(), kKeyframeTint);
    EXPECT_EQ(fade->getFrameType(), kKeyframeFade);
}

// Given a preceding rotation frame, the action turns by the difference: 90 - 30 = 60, so a node at
// 10 ends at 70 and not at 90.
TEST_F(ActionFrameTest, ARotationAfterAnotherTurnsByTheDifferenceAndOtherKindsStayAbsolute) {
    auto* before = frame<ActionRotationFrame>();
    before->setRotation(30);
    auto* after = frame<ActionRotationFrame>();
    after->setRotation(90);
    EXPECT_EQ(after->getFrameType(), kKeyframeRotate);
    Node* node = Node::create();
    node->setRotation(10);
    finish(after->getActionFrom(1.0f, before), node);
    EXPECT_FLOAT_EQ(node->getRotation(), 70.0f);
    // Without a preceding frame there is nothing to subtract, and the node goes from 70 to the
    // frame's own 90.
    finish(after->getActionFrom(1.0f, nullptr), node);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);

    auto* first = frame<ActionMoveFrame>();
    first->setPosition(tessel::Vec2(100, 100));
    auto* second = frame<ActionMoveFrame>();
    second->setPosition(tessel::Vec2(5, 6));
    // A move by the difference would end at (1 + 5 - 100, 1 + 6 - 100) = (-94, -93); ending at (5,
    // 6) shows that the preceding move frame is ignored.
    node->setPositionXY(1, 1);
    finish(second->getActionFrom(1.0f, first), node);
    EXPECT_EQ(node->getPosition(), tessel::Vec2(5, 6));
}

TEST_F(ActionFrameTest, TweenTypesPickTheirEaseAndUnknownOnesTheBareAction) {
    const struct {
        int easingType;
        const std::type_info& expected;
    } rows[] = {
        {0, typeid(tessel::MoveTo)},
        {1, typeid(tessel::EaseSineIn)},
        {5, typeid(tessel::EaseQuadraticActionOut)},
        {10, typeid(tessel::EaseQuarticActionIn)},
        {11, typeid(tessel::EaseQuadraticActionOut)},
        {12, typeid(tessel::EaseQuarticActionInOut)},
        {18, typeid(tessel::EaseExponentialInOut)},
        {22, typeid(tessel::EaseElasticIn)},
        {27, typeid(tessel::EaseBackInOut)},
        {30, typeid(tessel::EaseBounceInOut)},
        {31, typeid(tessel::MoveTo)},
        {-2, typeid(tessel::MoveTo)},
        // A custom curve needs four control values: with fewer the frame moves linearly.
        {-1, typeid(tessel::MoveTo)},
    };
    // The rows sample the easing table and both its outsides: 30 still has an ease, while 31 and
    // -2 give the plain MoveTo. Types 5 and 11 share one ease class.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.easingType);
        auto* move = frame<ActionMoveFrame>();
        move->setEasingType(row.easingType);
        // Every row gets three parameters, one short of what a custom curve needs; this decides
        // only the row for -1.
        move->setEasingParameters({0.1f, 0.2f, 0.3f});
        ActionInterval* action = move->getAction(2.0f);
        ASSERT_NE(action, nullptr);
        // The pointer is dereferenced so that typeid gives the object's dynamic type rather than
        // the declared ActionInterval.
        EXPECT_EQ(typeid(*action), row.expected);
        EXPECT_FLOAT_EQ(action->getDuration(), 2.0f);
    }
}

// Five parameters are given, and the fifth, 9, must have no effect. The frame's action is compared
// with a curve set up by hand from the first four.
TEST_F(ActionFrameTest, ACustomCurveTakesTheFirstFourParametersInOrder) {
    auto* move = frame<ActionMoveFrame>();
    move->setPosition(tessel::Vec2(100, 0));
    move->setEasingType(-1);
    move->setEasingParameters({0.1f, 0.2f, 0.3f, 0.4f, 9.0f});
    ActionInterval* action = move->getAction(1.0f);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(typeid(*action), typeid(tessel::EaseBezierAction));

    tessel::EaseBezierAction* reference =
        tessel::EaseBezierAction::create(tessel::MoveTo::create(1.0f, {100, 0}));
    reference->setBezierParams(0.1f, 0.2f, 0.3f, 0.4f);
    // Each action writes the position of its target, so the two need separate nodes that start
    // alike.
    Node* eased = Node::create();
    Node* expected = Node::create();
    action->startWithTarget(eased);
    reference->startWithTarget(expected);
    // Both get the same progress at several inner points, where parameters taken in another order
    // would bend the curve differently.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        action->update(t);
        reference->update(t);
        EXPECT_FLOAT_EQ(eased->getPositionX(), expected->getPositionX()) << t;
    }
}

// The capture is created before the first call, so that the line logged by getAction falls inside
// it.
TEST_F(ActionFrameTest, TheBaseFrameLogsAndBuildsNothing) {
    tessel::test::LogCapture log;
    auto* base = frame<ActionFrame>();
    EXPECT_EQ(base->getAction(1.0f), nullptr);
    EXPECT_EQ(base->getActionFrom(1.0f, nullptr), nullptr);
    EXPECT_TRUE(log.sawLineContaining("Need a definition of <getAction> for ActionFrame"));
    // A null action passes through the easing step as null, so a frame that builds nothing can
    // still be wrapped.
    EXPECT_EQ(base->wrapWithEasing(nullptr), nullptr);
}

} // namespace
} // namespace mosaic
