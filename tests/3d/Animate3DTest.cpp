/*
 * Plays a one-second clip on plain nodes and checks which node it moves, where it puts it, and how
 * two actions on one target hand over. Starting an action binds nodes by bone name and enters the
 * action in per-target tables of running, fading-in and fading-out actions. Each update then moves
 * the weights and writes the nearest key into the bound nodes. Many checks depend on ownership:
 * actions and nodes are freed only once the frame's own references are dropped by endFrame(), so
 * its place in a test matters.
 */
#include "3d/Animate3D.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/ActionInterval.h"
#include "3d/Animation3D.h"
#include "3d/AnimationClipData.h"
#include "ActionTestSupport.h"
#include "RecordClip.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using test::RecordClip;

// One second; "arm" moves along x from 0 to 10 to 20 at key times 0, 0.5 and 1.
Animation3D* armClip(const std::string& bone = "arm") {
    AnimationClipData record;
    record.length = 1.0f;
    // Keys 10 apart let a test read from the x alone which key was taken.
    record.translationKeys[bone] = {{0.0f, Vec3(0, 0, 0)}, {0.5f, Vec3(10, 0, 0)}, {1.0f, Vec3(20, 0, 0)}};
    return RecordClip::make(record);
}

// Element 12 of the column-major matrix is its x translation, which is where the clip's movement
// shows up.
float additionalX(const Node* node) {
    return node->getNodeToParentTransform().m[12];
}

class Animate3DTest : public test::ActionTest {
protected:
    // A power of two: the fade's sums of frame times are exact, so no weight lands on a boundary by
    // rounding.
    static constexpr float kFrame = 1.0f / 32.0f;

    // The parent keeps the child alive. Children are added before an action starts, because that
    // is when names are bound.
    Node* namedChild(Node* parent, const std::string& name) {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child);
        return child;
    }
};

TEST_F(Animate3DTest, CrossFadesASecondActionAndTheFirstStopsItself) {
    Node* target = node();
    namedChild(target, "arm");
    Animate3D* first = run(Animate3D::create(armClip()), target);
    frames(3, kFrame);
    // The cross-fade needs a running action to fade out, so the test stops here without one.
    ASSERT_EQ(Animate3D::getRunningAction(target), first);

    Animate3D* second = run(Animate3D::create(armClip()), target);
    EXPECT_EQ(Animate3D::getRunningAction(target), first) << "the old one runs until the fade-in ends";
    EXPECT_EQ(Animate3D::getFadingInAction(target), second);
    EXPECT_EQ(Animate3D::getFadingOutAction(target), first);
    EXPECT_EQ(first->getState(), Animate3D::State::FadingOut);
    EXPECT_EQ(second->getWeight(), 0.0f);
    endFrame(); // from here the manager holds the only references

    struct Row {
        float firstWeight;  // -1: the first action is gone
        float secondWeight; // the fade-in first grows at its third update
        bool secondRunning;
    };
    // A frame moves a weight by 0.3125, so a full fade takes 0.03125 / 0.3125 = 0.1 seconds. The
    // first action falls from 0.0625 below zero in the fifth frame and stops. The second would
    // reach 1.25 in the sixth and is held at 1.
    const Row rows[] = {
        {1.0f, 0.0f, false},      {0.6875f, 0.0f, false},  {0.375f, 0.3125f, false},
        {0.0625f, 0.625f, false}, {-1.0f, 0.9375f, false}, {-1.0f, 1.0f, true},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::joinText("frame ", ++frame));
        // Held only while this frame's weights are read: the stopped action must be freed by the manager.
        if (row.firstWeight >= 0.0f) {
            first->retain();
        }
        frames(1, kFrame);
        if (row.firstWeight >= 0.0f) {
            EXPECT_NEAR(first->getWeight(), row.firstWeight, 1e-5f);
            EXPECT_EQ(Animate3D::getFadingOutAction(target), first);
            first->release();
        } else {
            EXPECT_EQ(Animate3D::getFadingOutAction(target), nullptr);
        }
        EXPECT_NEAR(second->getWeight(), row.secondWeight, 1e-5f);
        EXPECT_EQ(Animate3D::getFadingInAction(target), row.secondRunning ? nullptr : second);
        if (row.secondRunning) {
            EXPECT_EQ(Animate3D::getRunningAction(target), second);
            EXPECT_EQ(second->getState(), Animate3D::State::Running);
        } else if (row.firstWeight < 0.0f) {
            // For one frame the first action is gone and the second is still short of full weight,
            // so the target has no running action.
            EXPECT_EQ(Animate3D::getRunningAction(target), nullptr) << "no entry of a freed action";
        }
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 1);
}

TEST_F(Animate3DTest, LeavesTheTablesWhenItIsDroppedWithoutStopping) {
    Node* target = node();
    run(Animate3D::create(armClip()), target);
    frames(1, kFrame);
    run(Animate3D::create(armClip()), target);
    ASSERT_NE(Animate3D::getFadingInAction(target), nullptr);
    // The manager releases the actions without stopping them, as when their node is destroyed: a new
    // node at this address must meet no entry.
    endFrame();
    // With the frame's references gone, this frees both actions. Their destruction has to clear
    // all three tables, since stop() never runs.
    manager->removeAllActionsFromTarget(target);
    EXPECT_EQ(Animate3D::getRunningAction(target), nullptr);
    EXPECT_EQ(Animate3D::getFadingInAction(target), nullptr);
    EXPECT_EQ(Animate3D::getFadingOutAction(target), nullptr);
}

TEST_F(Animate3DTest, StoppingAFadingOutActionRemovesOnlyItsOwnEntries) {
    Node* target = node();
    Animate3D* first = run(Animate3D::create(armClip()), target);
    frames(1, kFrame);
    Animate3D* second = run(Animate3D::create(armClip()), target);
    // The first action is in two tables at this point, running and fading out, and must leave
    // both.
    first->stop();
    EXPECT_EQ(Animate3D::getFadingOutAction(target), nullptr);
    EXPECT_EQ(Animate3D::getRunningAction(target), nullptr);
    EXPECT_EQ(Animate3D::getFadingInAction(target), second) << "an entry naming another action stays";
}

TEST_F(Animate3DTest, RestartingTheRunningActionChangesNothing) {
    Node* target = node();
    namedChild(target, "arm");
    Animate3D* action = run(Animate3D::create(armClip()), target);
    frames(2, kFrame);
    // An action started again must not take itself for the one to fade out, nor bind its nodes
    // twice: the binding count stays 1.
    action->startWithTarget(target);
    EXPECT_EQ(Animate3D::getRunningAction(target), action);
    EXPECT_EQ(Animate3D::getFadingInAction(target), nullptr);
    EXPECT_EQ(action->getState(), Animate3D::State::Running);
    EXPECT_EQ(action->getNodeBindingCount(), 1u);
}

TEST_F(Animate3DTest, DrivesTheFirstNodeOfTheBoneNameInPreOrder) {
    Node* target = node();
    Node* branch = namedChild(target, "branch");
    Node* deep = namedChild(branch, "arm");
    // Nearer to the target, but visited after everything under "branch", so the deeper "arm" wins.
    Node* shallow = namedChild(target, "arm");
    Animate3D* action = run(Animate3D::create(armClip()), target);
    EXPECT_EQ(action->getNodeBindingCount(), 1u);
    // The first frame only starts the action at time 0. The full second that follows then lands on
    // the clip's end.
    frames(1, kFrame);
    frames(1, 1.0f);
    EXPECT_EQ(additionalX(deep), 20.0f);
    EXPECT_EQ(additionalX(shallow), 0.0f);

    Node* self = node();
    self->setName("arm");
    run(Animate3D::create(armClip()), self);
    frames(1, kFrame);
    frames(1, 1.0f);
    EXPECT_EQ(additionalX(self), 20.0f) << "the target itself bears the name";
}

TEST_F(Animate3DTest, JumpsFromKeyToKeyAtTheConfiguredQuality) {
    Node* target = node();
    Node* arm = namedChild(target, "arm");
    Animate3D* action = run(Animate3D::create(armClip()), target);
    EXPECT_EQ(action->getQuality(), 1);
    // Frame times of an eighth of the clip: the later key is taken only past the middle of an interval.
    const float expected[] = {0, 0, 0, 10, 10, 10, 10, 20, 20};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Frame i shows clip time i / 8, as the first one stays at 0. At i = 2 the time is 0.25,
        // the exact middle between two keys, and the earlier key is kept; at i = 3 it is 0.375 and
        // x jumps to 10.
        frames(1, 0.125f);
        EXPECT_EQ(additionalX(arm), expected[i]);
    }
}

TEST_F(Animate3DTest, PlaysReversedFromTheEnd) {
    Node* target = node();
    Node* arm = namedChild(target, "arm");
    Animate3D* forward = Animate3D::create(armClip());
    // Twice the clip's length, to tell the two apart: reversing carries over the duration of 2,
    // while the origin interval stays the clip's 1.
    forward->setDuration(2.0f);
    Animate3D* backward = forward->reverse();
    ASSERT_NE(backward, nullptr);
    EXPECT_TRUE(backward->isReversed());
    EXPECT_FALSE(backward->reverse()->isReversed());
    EXPECT_EQ(backward->getDuration(), 2.0f);
    EXPECT_EQ(backward->getOriginInterval(), 1.0f);
    run(backward, target);
    // Time 0 of the reversed action is the end of the clip, so the node starts at 20.
    frames(1, kFrame);
    EXPECT_EQ(additionalX(arm), 20.0f);
    frames(1, 2.0f);
    EXPECT_EQ(additionalX(arm), 0.0f);
}

TEST_F(Animate3DTest, KeepsABoundNodeAliveWhenItLeavesTheTree) {
    Node* target = node();
    Node* arm = namedChild(target, "arm");
    run(Animate3D::create(armClip()), target);
    frames(1, kFrame);
    target->removeChild(arm, true);
    endFrame();
    // After the frame at time 0, two halves finish the clip, so the manager has also let go of the
    // action.
    frames(2, 0.5f); // writes into the removed node, which must still be there
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(Animate3DTest, RepeatsForeverOnTheSameBindings) {
    Node* target = node();
    Node* arm = namedChild(target, "arm");
    Animate3D* action = Animate3D::create(armClip());
    run(RepeatForever::create(action), target);
    frames(1, kFrame);
    // 4 * 0.375 = 1.5 seconds: one full pass and half of the next, which lies on the middle key at
    // x = 10.
    frames(4, 0.375f);
    // The table names the inner action, not the repeat around it, and a new pass must not fade
    // against the last one.
    EXPECT_EQ(Animate3D::getRunningAction(target), action);
    EXPECT_EQ(action->getNodeBindingCount(), 1u);
    EXPECT_EQ(additionalX(arm), 10.0f) << "half past the first pass";
}

TEST_F(Animate3DTest, RefusesToPlayNoClip) {
    // Has to exist before create() is called, or the logged line would be missed.
    test::LogCapture log;
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
    EXPECT_TRUE(log.sawLineContaining("animate3d"));
}

} // namespace
} // namespace tessel
