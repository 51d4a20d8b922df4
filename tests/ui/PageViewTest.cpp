// Page views through the touch path: pages side by side at width x (i - current), a page turned by
// exactly half the width, one sent back with TURNING, the end pages held on the view's edges, a custom
// threshold, a child taken over past 5 points, and pages removed as children.
#include "ui/PageView.h"

#include <gtest/gtest.h>

#include "ScrollViewTestSupport.h"
#include "ui/Button.h"

namespace tessel::test {
namespace {

using ui::PageView;

class PageViewTest : public ScrollViewTestBase {
protected:
    // A 40 x 40 page view at (10, 10) with `count` pages, laid out.
    PageView* pages(int count) {
        PageView* pv = PageView::create();
        EXPECT_NE(pv, nullptr);
        pv->setContentSize(Size(40, 40));
        pv->setPositionXY(10, 10);
        for (int i = 0; i < count; ++i) {
            pv->addPage(ui::Layout::create());
        }
        scene()->addChild(pv);
        pv->addEventListener([this](Ref*, PageView::EventType) { ++turnings; });
        pv->doLayout();
        return pv;
    }
    // Drags by dx from the view's middle and lifts, then plays the animation out.
    void swipe(float dx) {
        view.down(30, 30);
        view.move(30 + dx / 2, 30);
        view.move(30 + dx, 30);
        view.up(30 + dx, 30);
        // A turn ends on its twelfth frame, so 20 frames leave it finished with some to spare.
        for (int frame = 0; frame < 20; ++frame) {
            stepFrame();
        }
    }
    // The position is relative to the view: at rest the current page is at 0 and its neighbours at
    // -40 and 40.
    static float pageX(PageView* pv, int index) { return pv->getPage(index)->getPositionX(); }

    // Counts events of every type, so a test that builds several views in one run must reset it
    // for each.
    int turnings = 0;
};

TEST_F(PageViewTest, PagesLieSideBySideFromTheCurrentOneAndTakeTheViewsSize) {
    PageView* pv = pages(3);
    EXPECT_EQ(pv->getCurPageIndex(), 0) << "the first page added becomes current";
    pv->setCurPageIndex(2);
    pv->doLayout();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(pageX(pv, i), 40.0f * float(i - 2));
        EXPECT_TRUE(sizeIs(pv->getPage(i)->getContentSize(), 40, 40));
    }
    EXPECT_EQ(turnings, 0) << "a jump fires no event";
    pv->setCurPageIndex(7);
    EXPECT_EQ(pv->getCurPageIndex(), 2);
}

TEST_F(PageViewTest, AReleaseTurnsThePageFromHalfTheWidthAndOtherwiseSendsItBackWithTurning) {
    struct Row {
        const char* name;
        float dx;
        int expectedPage;
    };
    // Half of 40 is 20, so -20 just reaches the threshold and -19 falls short. A rightward drag of
    // 20 would reach it too, but page 0 has no page before it.
    const Row rows[] = {
        {"exactly half the width to the left", -20, 1},
        {"a little less", -19, 0},
        {"the first page dragged right stays", 20, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        turnings = 0;
        PageView* pv = pages(3);
        swipe(row.dx);
        EXPECT_EQ(pv->getCurPageIndex(), row.expectedPage);
        EXPECT_FLOAT_EQ(pageX(pv, row.expectedPage), 0);
        EXPECT_FALSE(pv->isAutoScrolling());
        EXPECT_EQ(turnings, 1) << "every animation ends with TURNING";
        // Clears the view away so that the next row's touches meet only the new one.
        scene()->removeAllChildren();
    }
}

TEST_F(PageViewTest, TheFirstPageNeverMovesRightNorTheLastLeft) {
    PageView* pv = pages(2);
    view.down(30, 30);
    view.move(45, 30);
    EXPECT_FLOAT_EQ(pageX(pv, 0), 0);
    view.up(45, 30);
    pv->setCurPageIndex(1);
    // Puts page 1 at x 0 before the touch, so the check after the move sees only what the drag
    // did.
    pv->doLayout();
    view.down(30, 30);
    view.move(15, 30);
    EXPECT_FLOAT_EQ(pageX(pv, 1), 0);
    view.up(15, 30);
}

TEST_F(PageViewTest, ATurnTakesAFifthOfASecond) {
    PageView* pv = pages(2);
    pv->scrollToPage(1);
    for (int frame = 1; frame <= 11; ++frame) {
        stepFrame();
        // The motion is linear from 40 to 0 over 0.2 seconds: 0.05 seconds in, a quarter is done
        // and x is 30.
        EXPECT_NEAR(pageX(pv, 1), 40 - 40 * float(frame) * kFrameSeconds / 0.2f, 1e-3) << "frame " << frame;
    }
    EXPECT_EQ(turnings, 0);
    stepFrame();
    EXPECT_NEAR(pageX(pv, 1), 0, 1e-4);
    EXPECT_EQ(turnings, 1);
}

TEST_F(PageViewTest, ACustomThresholdSurvivesASizeChange) {
    PageView* pv = pages(3);
    pv->setCustomScrollThreshold(5);
    pv->setContentSize(Size(40, 30));
    pv->doLayout();
    // Six points pass the threshold of 5 but not the usual half width of 20, so a turn shows that
    // the resize kept the custom value. The touch at y 30 still lies in the view, which now spans
    // y 10 .. 40.
    swipe(-6);
    EXPECT_EQ(pv->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(pv->getCustomScrollThreshold(), 5);
}

TEST_F(PageViewTest, AChildButtonKeepsItsHighlightUpToFivePointsThenThePagesFollow) {
    PageView* pv = pages(2);
    ui::Button* button = ui::Button::createWithTextures(flatImage("b.png", 4, 4, kRed));
    button->setIgnoreSize(false);
    button->setContentSize(Size(40, 40));
    button->setPositionXY(20, 20);
    pv->getPage(0)->addChild(button);
    view.down(30, 30);
    ASSERT_TRUE(button->isHighlighted());
    view.move(25, 30);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(pageX(pv, 0), 0);
    // The touch is now 6 points from its start, but only this step's 1 point moves the pages; the
    // first 5 are not caught up. The next move adds 4, giving -5.
    view.move(24, 30);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(pageX(pv, 0), -1) << "the step past 5 points moves the pages by itself";
    view.move(20, 30);
    EXPECT_FLOAT_EQ(pageX(pv, 0), -5);
    view.up(20, 30);
}

TEST_F(PageViewTest, APageRemovedAsAChildLeavesThePages) {
    PageView* pv = pages(3);
    pv->setCurPageIndex(2);
    pv->doLayout();
    pv->removeChild(pv->getPage(2));
    EXPECT_EQ(pv->getPages().size(), 2u);
    // The index is read after a layout, when it has settled on the last page left, 1.
    pv->doLayout();
    EXPECT_EQ(pv->getCurPageIndex(), 1);
    swipe(20);
    EXPECT_EQ(pv->getCurPageIndex(), 0);
    pv->removeAllChildren();
    EXPECT_TRUE(pv->getPages().empty());
    pv->doLayout();
    EXPECT_EQ(pv->getCurPageIndex(), -1);
    // A swipe of half the width with no pages must turn nothing and leave the index at -1.
    swipe(-20);
    EXPECT_EQ(pv->getCurPageIndex(), -1);
}

} // namespace
} // namespace tessel::test
