/*
 * Checks what the transform, opacity and colour actions write to a node at fixed fractions of
 * their time. A table holds, for each case, how to build the action, the node's starting state,
 * which property to read and the value expected after each frame; x and y of one action are
 * separate rows with separate nodes. Further tests run several movements on one node, feed
 * fractions beyond 0 and 1 by hand, and compare reverses and clones with the original run. An
 * action takes its starting values from the node when it is started, so the tests set up the node
 * first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "2d/ActionInterval.h"
#include "ActionTestSupport.h"

namespace tessel {
namespace {

class ActionIntervalTransformTest : public test::ActionTest {};

// Each action lasts 1 s and is stepped with frames of 0.25 s: the first frame shows t = 0, the fifth
// t = 1 and ends the action.
TEST_F(ActionIntervalTransformTest, EachActionWritesItsStateAtEachFraction) {
    struct Row {
        const char* name;
        // A factory, not an action, so that each row builds its own action within its own trace.
        std::function<Action*()> make;
        std::function<void(Node*)> prepare;
        std::function<float(Node*)> read;
        std::vector<float> expected; // one per frame, t = 0, 0.25, 0.5, 0.75, 1
    };
    auto at = [](float x, float y) { return [x, y](Node* n) { n->setPositionXY(x, y); }; };
    auto x = [](Node* n) { return n->getPositionX(); };
    auto y = [](Node* n) { return n->getPositionY(); };
    auto z = [](Node* n) { return n->getPositionZ(); };
    auto nothing = [](Node*) {};
    // The end point comes first, then the two control points, all absolute. From (4, 4) they
    // become offsets (8, 0), (0, 8) and (8, 8); x at t = 0.25 is 4 + 3 * 0.0625 * 0.75 * 8 +
    // 0.015625 * 8 = 5.25.
    const BezierConfig curve{Vec2(12.0f, 4.0f), Vec2(4.0f, 12.0f), Vec2(12.0f, 12.0f)};
    // RotateTo takes the shorter way: 190 to 0 is -190, which lies beyond half a turn, so 360 is
    // added and the node turns +170. A start of 730 is first reduced to 10. JumpTo adds an arc to
    // the straight line: 10 * 4 * 0.25 * 0.75 + 4 * 0.25 = 8.5. Byte values are cut, not rounded:
    // 255 * 0.75 = 191.25 gives 191 and 63.75 gives 63.
    const Row rows[] = {
        {"MoveBy x",
         [] { return MoveBy::create(1.0f, Vec2(8.0f, 4.0f)); },
         at(10.0f, 10.0f),
         x,
         {10.0f, 12.0f, 14.0f, 16.0f, 18.0f}},
        {"MoveBy y",
         [] { return MoveBy::create(1.0f, Vec2(8.0f, 4.0f)); },
         at(10.0f, 10.0f),
         y,
         {10.0f, 11.0f, 12.0f, 13.0f, 14.0f}},
        {"MoveTo x",
         [] { return MoveTo::create(1.0f, Vec2(18.0f, 14.0f)); },
         at(10.0f, 10.0f),
         x,
         {10.0f, 12.0f, 14.0f, 16.0f, 18.0f}},
        {"MoveTo ends at z 0",
         [] { return MoveTo::create(1.0f, Vec2(18.0f, 14.0f)); },
         [](Node* n) { n->setPosition3D(Vec3(10.0f, 10.0f, 4.0f)); },
         z,
         {4.0f, 3.0f, 2.0f, 1.0f, 0.0f}},
        {"JumpBy y peaks at a quarter and three quarters",
         [] { return JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 50.0f, 2); },
         at(0.0f, 0.0f),
         y,
         {0.0f, 50.0f, 0.0f, 50.0f, 0.0f}},
        {"JumpBy x",
         [] { return JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 50.0f, 2); },
         at(0.0f, 0.0f),
         x,
         {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}},
        {"JumpTo y",
         [] { return JumpTo::create(1.0f, Vec2(8.0f, 4.0f), 10.0f, 1); },
         at(0.0f, 0.0f),
         y,
         {0.0f, 8.5f, 12.0f, 10.5f, 4.0f}},
        {"JumpBy with negative jumps stays",
         [] { return JumpBy::create(1.0f, Vec2(8.0f, 4.0f), 10.0f, -1); },
         at(5.0f, 5.0f),
         y,
         {5.0f, 5.0f, 5.0f, 5.0f, 5.0f}},
        {"JumpTo with negative jumps stays",
         [] { return JumpTo::create(1.0f, Vec2(8.0f, 4.0f), 10.0f, -1); },
         at(5.0f, 5.0f),
         x,
         {5.0f, 5.0f, 5.0f, 5.0f, 5.0f}},
        {"BezierTo x",
         [curve] { return BezierTo::create(1.0f, curve); },
         at(4.0f, 4.0f),
         x,
         {4.0f, 5.25f, 8.0f, 10.75f, 12.0f}},
        {"BezierTo y",
         [curve] { return BezierTo::create(1.0f, curve); },
         at(4.0f, 4.0f),
         y,
         {4.0f, 8.5f, 10.0f, 8.5f, 4.0f}},
        {"RotateTo 350 to 10 turns +20",
         [] { return RotateTo::create(1.0f, 10.0f); },
         [](Node* n) { n->setRotation(350.0f); },
         [](Node* n) { return n->getRotation(); },
         {350.0f, 355.0f, 360.0f, 365.0f, 370.0f}},
        {"RotateTo -270 to 90 does not turn",
         [] { return RotateTo::create(1.0f, 90.0f); },
         [](Node* n) { n->setRotation(-270.0f); },
         [](Node* n) { return n->getRotation(); },
         {-270.0f, -270.0f, -270.0f, -270.0f, -270.0f}},
        {"RotateTo 190 to 0 turns +170",
         [] { return RotateTo::create(1.0f, 0.0f); },
         [](Node* n) { n->setRotation(190.0f); },
         [](Node* n) { return n->getRotation(); },
         {190.0f, 232.5f, 275.0f, 317.5f, 360.0f}},
        {"RotateTo 730 to 0 starts from 10",
         [] { return RotateTo::create(1.0f, 0.0f); },
         [](Node* n) { n->setRotation(730.0f); },
         [](Node* n) { return n->getRotation(); },
         {10.0f, 7.5f, 5.0f, 2.5f, 0.0f}},
        {"RotateBy turns differing skews separately (x)",
         [] { return RotateBy::create(1.0f, 90.0f); },
         [](Node* n) {
             // Different skews show that each axis gets its own start plus 90 t, here 10 + 22.5 at
             // the second frame, rather than one shared angle.
             n->setRotationSkewX(10.0f);
             n->setRotationSkewY(20.0f);
         },
         [](Node* n) { return n->getRotationSkewX(); },
         {10.0f, 32.5f, 55.0f, 77.5f, 100.0f}},
        {"RotateBy turns differing skews separately (y)",
         [] { return RotateBy::create(1.0f, 90.0f); },
         [](Node* n) {
             n->setRotationSkewX(10.0f);
             n->setRotationSkewY(20.0f);
         },
         [](Node* n) { return n->getRotationSkewY(); },
         {20.0f, 42.5f, 65.0f, 87.5f, 110.0f}},
        {"RotateBy with two angles",
         [] { return RotateBy::create(1.0f, 40.0f, -40.0f); },
         nothing,
         [](Node* n) { return n->getRotationSkewY(); },
         {0.0f, -10.0f, -20.0f, -30.0f, -40.0f}},
        {"ScaleTo",
         [] { return ScaleTo::create(1.0f, 3.0f); },
         nothing,
         [](Node* n) { return n->getScaleY(); },
         {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},
        {"ScaleTo::createXY drives z to 1",
         [] { return ScaleTo::createXY(1.0f, 2.0f, 3.0f); },
         [](Node* n) { n->setScaleZ(5.0f); },
         [](Node* n) { return n->getScaleZ(); },
         {5.0f, 4.0f, 3.0f, 2.0f, 1.0f}},
        {"FadeTo truncates",
         [] { return FadeTo::create(1.0f, 0); },
         [](Node* n) { n->setOpacity(255); },
         [](Node* n) { return static_cast<float>(n->getOpacity()); },
         {255.0f, 191.0f, 127.0f, 63.0f, 0.0f}},
        {"FadeIn",
         [] { return FadeIn::create(1.0f); },
         [](Node* n) { n->setOpacity(0); },
         [](Node* n) { return static_cast<float>(n->getOpacity()); },
         {0.0f, 63.0f, 127.0f, 191.0f, 255.0f}},
        {"FadeOut",
         [] { return FadeOut::create(1.0f); },
         [](Node* n) { n->setOpacity(200); },
         [](Node* n) { return static_cast<float>(n->getOpacity()); },
         {200.0f, 150.0f, 100.0f, 50.0f, 0.0f}},
        {"TintTo red",
         [] { return TintTo::create(1.0f, 255, 0, 100); },
         [](Node* n) { n->setColor(ColorRGB(0, 255, 0)); },
         [](Node* n) { return static_cast<float>(n->getColor().r); },
         {0.0f, 63.0f, 127.0f, 191.0f, 255.0f}},
        {"TintTo green",
         [] { return TintTo::create(1.0f, 255, 0, 100); },
         [](Node* n) { n->setColor(ColorRGB(0, 255, 0)); },
         [](Node* n) { return static_cast<float>(n->getColor().g); },
         {255.0f, 191.0f, 127.0f, 63.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* n = node();
        // Has to come before run(), which starts the action and fixes its starting values.
        row.prepare(n);
        run(row.make(), n);
        std::vector<float> seen;
        // Five expected values mean five frames, so the loop also carries the action to its end,
        // as the count of 0 below requires.
        for (size_t i = 0; i < row.expected.size(); ++i) {
            manager->update(0.25f);
            seen.push_back(row.read(n));
        }
        ASSERT_EQ(seen.size(), row.expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i], row.expected[i], 1e-4f) << "frame " << i + 1;
        }
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(n), 0);
    }
}

TEST_F(ActionIntervalTransformTest, MovementsOnOneNodeAddUp) {
    Node* n = node();
    n->setPositionXY(1.0f, 1.0f);
    // Both moves last equally long and write in the same frames; each has to keep the other's
    // change, giving 1 + 100 and 1 + 50.
    run(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), n);
    run(MoveBy::create(1.0f, Vec2(0.0f, 50.0f)), n);
    frames(5, 0.25f);
    EXPECT_EQ(n->getPosition(), Vec2(101.0f, 51.0f));

    // A move-to takes over what another action adds meanwhile.
    Node* m = node();
    // The end point is turned into an offset at the start, so the 5 points added by the other move
    // stay on top: x ends at 10 + 5, not at 10.
    run(MoveTo::create(0.25f, Vec2(10.0f, 10.0f)), m);
    run(MoveBy::create(0.25f, Vec2(5.0f, 0.0f)), m);
    frames(5, 0.0625f);
    EXPECT_EQ(m->getPosition(), Vec2(15.0f, 10.0f));

    Node* j = node();
    run(JumpBy::create(1.0f, Vec2(8.0f, 0.0f), 4.0f, 1), j);
    // The jump is back at height 0 at its end and contributes x 8; the curve contributes y 8.
    run(BezierTo::create(1.0f, BezierConfig{Vec2(0.0f, 8.0f), Vec2(), Vec2(0.0f, 8.0f)}), j);
    frames(5, 0.25f);
    EXPECT_EQ(j->getPosition(), Vec2(8.0f, 8.0f));
}

TEST_F(ActionIntervalTransformTest, EasedFractionsOutsideTheUnitRangeHoldOpacityAndColourInTheByteRange) {
    Node* n = node();
    n->setOpacity(100);
    FadeTo* fade = FadeTo::create(1.0f, 200);
    // Started and updated by hand because a step through the manager clamps the fraction of a
    // plain action to 0..1.
    fade->startWithTarget(n);
    // From 100 to 200 the values would be 50, then -100 held at 0, then 300 held at 255.
    fade->update(-0.5f);
    EXPECT_EQ(n->getOpacity(), 50);
    fade->update(-2.0f);
    EXPECT_EQ(n->getOpacity(), 0);
    fade->update(2.0f);
    EXPECT_EQ(n->getOpacity(), 255);

    n->setColor(ColorRGB(0, 0, 0));
    TintTo* tint = TintTo::create(1.0f, 200, 100, 255);
    tint->startWithTarget(n);
    // 1.5 times the change gives 300, 150 and 382.5; only the middle one fits a byte.
    tint->update(1.5f);
    EXPECT_EQ(n->getColor(), ColorRGB(255, 150, 255));
}

TEST_F(ActionIntervalTransformTest, AFadeInFollowedByItsReverseReturnsToTheOpacityItStartedFrom) {
    Node* n = node();
    n->setOpacity(40);
    FadeIn* fadeIn = FadeIn::create(0.25f);
    // The reverse is built before the fade-in has started and seen the opacity 40, so it has to
    // look that value up from the fade-in later, when it runs itself.
    run(Sequence::create(fadeIn, fadeIn->reverse()), n);
    // The third frame stands at 0.25 s, the point where the fade-in ends and the reverse begins;
    // two more reach 0.5 s.
    frames(3, 0.125f);
    EXPECT_EQ(n->getOpacity(), 255);
    frames(2, 0.125f);
    EXPECT_EQ(n->getOpacity(), 40);

    n->setOpacity(90);
    FadeOut* fadeOut = FadeOut::create(0.25f);
    run(Sequence::create(fadeOut, fadeOut->reverse()), n);
    frames(3, 0.125f);
    EXPECT_EQ(n->getOpacity(), 0);
    frames(2, 0.125f);
    EXPECT_EQ(n->getOpacity(), 90);

    // A clone drops the link: it fades to full opacity again.
    n->setOpacity(10);
    // By now the fade-out holds 90 as its starting opacity, so this reverse would return there;
    // its clone goes to 255.
    FadeTo* reverse = fadeOut->reverse();
    run(reverse->clone(), n);
    frames(3, 0.125f);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionIntervalTransformTest, ReversesUndoAndClonesRepeatTheMotion) {
    struct Row {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    // Each case lasts 1 s in all, such as four repetitions of 0.25 s, so the same five frames
    // finish every one.
    const Row rows[] = {
        {"MoveBy", [] { return MoveBy::create(1.0f, Vec2(8.0f, -4.0f)); }},
        {"JumpBy", [] { return JumpBy::create(1.0f, Vec2(8.0f, 4.0f), 6.0f, 3); }},
        {"RotateBy", [] { return RotateBy::create(1.0f, 30.0f, 60.0f); }},
        {"Sequence",
         [] {
             return Sequence::create(MoveBy::create(0.5f, Vec2(4.0f, 0.0f)), RotateBy::create(0.5f, 45.0f));
         }},
        {"Spawn",
         [] { return Spawn::create(MoveBy::create(1.0f, Vec2(0.0f, 4.0f)), RotateBy::create(0.5f, 90.0f)); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(2.0f, 2.0f)), 4); }},
        {"DelayTime", [] { return DelayTime::create(1.0f); }},
    };
    struct State {
        Vec2 position;
        float skewX;
        float skewY;
    };
    auto state = [](Node* n) {
        return State{n->getPosition(), n->getRotationSkewX(), n->getRotationSkewY()};
    };
    auto expectSame = [](const State& a, const State& b) {
        EXPECT_NEAR(a.position.x, b.position.x, 1e-4f);
        EXPECT_NEAR(a.position.y, b.position.y, 1e-4f);
        EXPECT_NEAR(a.skewX, b.skewX, 1e-4f);
        EXPECT_NEAR(a.skewY, b.skewY, 1e-4f);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FiniteTimeAction* original = row.make();
        Node* forward = node();
        // A start away from the origin shows whether an action adds to the position or overwrites
        // it.
        forward->setPositionXY(3.0f, 3.0f);
        const State start = state(forward);
        run(original, forward);
        frames(5, 0.25f);
        const State end = state(forward);

        Node* copy = node();
        copy->setPositionXY(3.0f, 3.0f);
        // Cloned after the original has run, so the copy must not carry over its progress.
        Action* clone = original->clone();
        ASSERT_NE(clone, nullptr);
        run(clone, copy);
        frames(5, 0.25f);
        expectSame(state(copy), end);

        Action* reverse = original->reverse();
        ASSERT_NE(reverse, nullptr);
        // Runs on the node that already stands at the end; a relative reverse leads back to the
        // start only from there.
        run(reverse, forward);
        frames(5, 0.25f);
        expectSame(state(forward), start);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(forward), 0);
    }
}

TEST_F(ActionIntervalTransformTest, AbsoluteActionsHaveNoReverseButAClone) {
    struct Row {
        const char* name;
        FiniteTimeAction* action;
    };
    const Row rows[] = {
        {"MoveTo", MoveTo::create(1.0f, Vec2(1.0f, 2.0f))},
        {"JumpTo", JumpTo::create(1.0f, Vec2(1.0f, 2.0f), 3.0f, 1)},
        {"BezierTo", BezierTo::create(1.0f, BezierConfig{})},
        {"RotateTo", RotateTo::create(1.0f, 30.0f)},
        {"ScaleTo", ScaleTo::create(1.0f, 2.0f)},
        {"FadeTo", FadeTo::create(1.0f, 7)},
        {"TintTo", TintTo::create(1.0f, 1, 2, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.action->reverse(), nullptr);
        auto* clone = dynamic_cast<FiniteTimeAction*>(row.action->clone());
        ASSERT_NE(clone, nullptr);
        // Dereferenced so that the dynamic classes are compared; the static types are the same
        // base and would tell nothing.
        EXPECT_EQ(typeid(*clone), typeid(*row.action));
        EXPECT_FLOAT_EQ(clone->getDuration(), 1.0f);
    }
    // The clone of a move-to goes to the same place.
    Node* n = node();
    run(MoveTo::create(1.0f, Vec2(6.0f, 7.0f))->clone(), n);
    // The first frame's second is not counted; the second one completes the move.
    frames(2, 1.0f);
    EXPECT_EQ(n->getPosition(), Vec2(6.0f, 7.0f));
}

} // namespace
} // namespace tessel
