// The layer-based scroll view through the view's touch path: the start threshold in inches, the rubber
// band beyond the edges, the glide's stop and the spring-back, touches dropped by id while hidden, a
// pinch whose fingers meet, and the scissor cut by a parent's scissor by pixels.
#include "extensions/ScrollView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Layer.h"
#include "LeafWidgetTest.h"
#include "ui/Helper.h"
#include "ui/Layout.h"

namespace tessel::test {
namespace {

using extension::ScrollView;

// Only counts callbacks, so a test can tell a reported scroll from one that was never reported
// without looking at the offset.
class CountingDelegate : public extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

// The view.down, move, up and cancel helpers take y upwards from the bottom: a falling y drags the
// container down and makes the offset more negative. The delegate belongs to the fixture, so its
// counts start at 0 in each test.
class ExtensionScrollViewTest : public LeafWidgetTest {
protected:
    // A vertical 40 x 40 view at (10, 10) over a 40 x 200 container showing its bottom (offset 0).
    ScrollView* verticalView() {
        // With a view of 40 over 200 of content, the offset runs from 40 - 200 = -160 (top shown)
        // to 0 (bottom shown). The tests pick their starting offsets to stay inside this range or
        // to cross its upper end.
        ScrollView* scroll = ScrollView::create(Size(40, 40));
        EXPECT_NE(scroll, nullptr);
        scroll->setDirection(ScrollView::Direction::VERTICAL);
        scroll->setContentSize(Size(40, 200));
        scroll->setPositionXY(10, 10);
        // Attached after the sizes and direction are set, so a count of 0 speaks only of what the
        // touches did.
        scroll->setDelegate(&delegate);
        scene()->addChild(scroll);
        return scroll;
    }
    static float offsetY(ScrollView* scroll) { return scroll->getContentOffset().y; }
    // Pixels past the start threshold of 0.04375 inch, and the first whole pixel below it.
    static float pastThreshold() { return std::ceil(0.04375f * ui::Helper::getScreenDpi()) + 1; }
    // At 100 dpi the threshold is 4.375 pixels, so pastThreshold() gives 5 + 1 = 6 and this gives
    // 4 - 1 = 3. It needs a screen of at least about 46 dpi: at 40 dpi it comes to 0 and the
    // finger would not move at all.
    static float belowThreshold() { return std::floor(0.04375f * ui::Helper::getScreenDpi()) - 1; }

    CountingDelegate delegate;
};

TEST_F(ExtensionScrollViewTest, AMoveBelowTheThresholdScrollsNothingAndStartsNoGlide) {
    ScrollView* scroll = verticalView();
    view.down(30, 20);
    view.move(30, 20 - belowThreshold());
    EXPECT_FALSE(scroll->isTouchMoved());
    view.up(30, 20 - belowThreshold());
    EXPECT_FALSE(scroll->isGliding());
    EXPECT_FLOAT_EQ(offsetY(scroll), 0);
    EXPECT_EQ(delegate.scrolls, 0);
}

// Starts at -100, well inside -160 .. 0, so the rubber band plays no part and points of drag map
// one to one to the offset.
TEST_F(ExtensionScrollViewTest, TheStepPastTheThresholdOnlyStartsTheDragAndTheNextOnesMove) {
    ScrollView* scroll = verticalView();
    scroll->setContentOffset(Vec2(0, -100));
    // Near the top of the view (10 .. 50), which leaves room for the finger to travel down.
    const float start = 45;
    view.down(30, start);
    view.move(30, start - pastThreshold());
    EXPECT_TRUE(scroll->isTouchMoved());
    EXPECT_FLOAT_EQ(offsetY(scroll), -100) << "the first step past the threshold does not move";
    // Counted from the previous move and not from the touch's start: -100 - 6 = -106, then 4 more
    // gives -110. The pixels spent on passing the threshold are never made up.
    view.move(30, start - pastThreshold() - 6);
    EXPECT_FLOAT_EQ(offsetY(scroll), -106);
    view.move(30, start - pastThreshold() - 10);
    EXPECT_FLOAT_EQ(offsetY(scroll), -110);
    view.cancel(30, start - pastThreshold() - 10);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isGliding()) << "a cancel starts no glide";
}

// The first move only starts the drag, so just the last 20 points count: 10 + 20 * 0.35 = 17.
// Without the damping the offset would be 30.
TEST_F(ExtensionScrollViewTest, BeyondAnEdgeTheContainerFollowsAtAThirdOfTheSpeed) {
    ScrollView* scroll = verticalView();
    scroll->setContentOffset(Vec2(0, 10)); // above the largest offset (0)
    view.down(30, 15);
    view.move(30, 15 + pastThreshold());
    view.move(30, 15 + pastThreshold() + 20);
    EXPECT_NEAR(offsetY(scroll), 10 + 20 * 0.35f, 1e-4);
    view.cancel(30, 15 + pastThreshold() + 20);
}

// The last drag step of 4 points becomes the glide's speed, so the offsets run -64, -68, -71.8,
// -75.41 and so on. The step first falls to a point or less after 28 frames, with the container
// near -125, so the edge at -160 never interferes.
TEST_F(ExtensionScrollViewTest, AGlideSlowsByAFactorPerFrameStopsAtOnePointAndSpringsBackInside) {
    ScrollView* scroll = verticalView();
    scroll->setContentOffset(Vec2(0, -60));
    view.down(30, 45);
    view.move(30, 45 - pastThreshold());
    view.move(30, 45 - pastThreshold() - 4);
    view.up(30, 45 - pastThreshold() - 4);
    ASSERT_TRUE(scroll->isGliding());
    // Without this extra frame the expected values below would run one frame ahead of the view.
    stepFrame(); // a new timer starts its clock in its first frame and fires from the next
    ASSERT_FLOAT_EQ(offsetY(scroll), -64);
    float expected = -64;
    float step = -4;
    int frames = 0;
    // The cap of 200 makes a glide that never ends fail the check after the loop instead of
    // hanging the run.
    while (scroll->isGliding() && frames < 200) {
        stepFrame();
        // The step is added before it is reduced, so the glide's first frame still moves by the
        // full 4 points.
        expected += step;
        step *= 0.95f;
        ++frames;
        EXPECT_NEAR(offsetY(scroll), expected, 1e-3) << "frame " << frames;
    }
    EXPECT_FALSE(scroll->isGliding());
    EXPECT_LE(std::fabs(step), 1.0f);
    EXPECT_GT(std::fabs(step / 0.95f), 1.0f) << "it stops at the first step of a point or less";
    // Each glide frame reports a scroll, and at least one more report comes from before the glide,
    // so the count must be larger than the frames.
    EXPECT_GT(delegate.scrolls, frames);
}

// Starts 2 points short of the edge and drags 30 points towards it, so the release happens with
// the speed still pointing outwards.
TEST_F(ExtensionScrollViewTest, AGlidePastTheInsetStopsAndTheContainerSpringsBackIn015Seconds) {
    ScrollView* scroll = verticalView();
    scroll->setContentOffset(Vec2(0, -2));
    view.down(30, 12);
    view.move(30, 12 + pastThreshold());
    view.move(30, 12 + pastThreshold() + 30);
    view.up(30, 12 + pastThreshold() + 30);
    ASSERT_TRUE(scroll->isGliding());
    int frames = 0;
    while (scroll->isGliding() && frames < 200) {
        stepFrame();
        ++frames;
    }
    const float stoppedAt = offsetY(scroll);
    EXPECT_GE(stoppedAt, 0.2f * 40) << "past the inset: a fifth of the view beyond the largest offset";
    // Tells a stop at the inset from an ordinary slow-down: at 0.95 a frame, even a step of 4
    // points takes 28 frames to fall to one point.
    EXPECT_LT(frames, 10);
    // Ten frames cover the 0.15 seconds only if a frame lasts at least 0.015 seconds, so a shorter
    // test frame needs more passes here.
    for (int frame = 0; frame < 10; ++frame) {
        stepFrame();
    }
    EXPECT_FLOAT_EQ(offsetY(scroll), 0) << "0.15 s later it is back on the edge";
}

TEST_F(ExtensionScrollViewTest, ATouchEndedWhileHiddenIsDroppedSoTheNextFingerIsTaken) {
    ScrollView* scroll = verticalView();
    view.down(30, 30);
    view.move(30, 30 - pastThreshold());
    ASSERT_TRUE(scroll->isTouchMoved());
    // Hidden in the middle of a drag, so the view already holds this finger when the release
    // arrives.
    scroll->setVisible(false);
    view.up(30, 30 - pastThreshold());
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isGliding()) << "no glide for a hidden view";
    scroll->setVisible(true);
    view.down(30, 30);
    EXPECT_TRUE(scroll->isDragging()) << "the old finger no longer blocks the view";
    view.up(30, 30);
}

TEST_F(ExtensionScrollViewTest, APinchKeepsTheScaleAtOneAndOneWhoseFingersMeetIsSkipped) {
    ScrollView* scroll = verticalView();
    scroll->setContentOffset(Vec2(0, -100));
    // Two distinct ids, because the view tells its fingers apart by id. The arrays are changed in
    // place below and passed again with the same ids.
    const intptr_t ids[2] = {11, 12};
    float xs[2] = {20, 40};
    // These calls go straight to the view's raw touch entry, where y runs down from the top, so a
    // height of 30 is written as 64 - 30.
    float ys[2] = {64 - 30, 64 - 30};
    view.handleTouchesBegin(1, &ids[0], &xs[0], &ys[0]);
    // Sent on its own after the first finger, so the view has to turn a drag that has begun into a
    // pinch.
    view.handleTouchesBegin(1, &ids[1], &xs[1], &ys[1]);
    EXPECT_FALSE(scroll->isDragging()) << "two fingers zoom";
    // The fingers go from 20 to 40 apart, a ratio of 2, which would double the scale if the limits
    // did not hold it at 1.
    xs[0] = 10;
    xs[1] = 50;
    view.handleTouchesMove(2, ids, xs, ys);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 1) << "both limits are 1";
    // Both fingers at one point have a distance of 0, which as a divisor would give a scale or
    // offset that is not finite. The move has to leave the scale and the offset of -100 as they
    // were.
    xs[0] = 30;
    xs[1] = 30;
    view.handleTouchesMove(2, ids, xs, ys);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 1);
    EXPECT_TRUE(std::isfinite(offsetY(scroll)));
    EXPECT_FLOAT_EQ(offsetY(scroll), -100);
    view.handleTouchesEnd(2, ids, xs, ys);
    EXPECT_FALSE(scroll->isDragging());
}

// The parent covers 20 .. 50 and the view 10 .. 40, so only 20 .. 40 may show red on each axis, 20
// pixels wide.
TEST_F(ExtensionScrollViewTest, InsideAScissorParentTheViewIsClippedToTheIntersectionAndTheScissorRestored) {
    ui::Layout* parent = ui::Layout::create();
    parent->setContentSize(Size(30, 30));
    parent->setPositionXY(20, 20); // world 20 .. 50
    parent->setClippingType(ui::Layout::ClippingType::SCISSOR);
    parent->setClippingEnabled(true);
    scene()->addChild(parent);
    ScrollView* scroll = ScrollView::create(Size(30, 30));
    scroll->setPositionXY(-10, -10); // world 10 .. 40
    scroll->setContentSize(Size(100, 100));
    // Larger than both rectangles, so a missing red pixel can only come from clipping and not from
    // the end of the content.
    scroll->getContainer()->addChild(LayerColor::createWithColorSize(ColorRGBA{255, 0, 0, 255}, 100, 100));
    parent->addChild(scroll);
    renderScene();
    // Rows on both sides of each cut: 15 and 19 lie in the view but below the parent, 20 and 39
    // are the first and last shared rows, 40 and 45 lie in the parent but above the view.
    for (int row : {15, 19, 20, 39, 40, 45}) {
        SCOPED_TRACE(row);
        const bool inside = row >= 20 && row < 40;
        EXPECT_EQ(pixelsInRow(row, kRed), inside ? 20 : 0);
        if (inside) {
            // The whole row holds 20 red pixels and so does this span, so none lie outside columns
            // 20 .. 40.
            EXPECT_EQ(pixelsInRow(row, kRed, 20, 40), 20);
        }
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the parent's pass ends with the scissor off";

    // On its own the view cuts to its own rectangle and switches the scissor off after.
    scene()->removeAllChildren();
    // Covers 5 .. 25, so row 10 is cut to 20 pixels and row 30 is empty although the red layer
    // reaches up to it.
    ScrollView* alone = ScrollView::create(Size(20, 20));
    alone->setPositionXY(5, 5);
    alone->getContainer()->addChild(LayerColor::createWithColorSize(ColorRGBA{255, 0, 0, 255}, 100, 100));
    scene()->addChild(alone);
    renderScene();
    EXPECT_EQ(pixelsInRow(10, kRed), 20);
    EXPECT_EQ(pixelsInRow(30, kRed), 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

} // namespace
} // namespace tessel::test
