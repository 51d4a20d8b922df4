// Scroll views through the real touch path with the drag-sample clock driven by the test: inertia from the
// last samples, edge and bounce events, braking and bounce-back, the child-drag takeover at two GL view
// scales, the scroll bar's length, place and fade, and the content clipped to the view by pixels.
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/TweenFunction.h"
#include "ScrollViewTestSupport.h"
#include "base/ObjectFactory.h"
#include "support/LogCapture.h"
#include "ui/Button.h"
#include "ui/Helper.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollViewBar.h"

namespace tessel::test {
namespace {

using ui::ScrollView;
using EventType = ScrollView::EventType;

// The casts run at run time, so a null object, or one of an unrelated class, gives false. Each
// instantiation converts to the plain predicate that the class table of the first test stores.
template <typename T> bool isInstanceOf(Ref* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

// Adds to the shared fixture a ready-made vertical view and a record of the events it fires. Views
// made directly with ScrollView::create() have no listener and leave no trace in the record.
class ScrollViewTest : public ScrollViewTestBase {
protected:
    // A vertical 40 x 40 view at (10, 10) over a 40 x height container, showing the container's top.
    ScrollView* verticalView(float height) {
        ScrollView* scroll = ScrollView::create();
        // ASSERT_NE cannot be used here: it returns without a value, and this function returns a
        // pointer.
        EXPECT_NE(scroll, nullptr);
        scroll->setContentSize(Size(40, 40));
        scroll->setInnerContainerSize(Size(40, height));
        scroll->setPositionXY(10, 10);
        scene()->addChild(scroll);
        // The listener goes on last, so the container's moves during the setup above are not
        // recorded and a test starts with an empty list.
        scroll->addEventListener([this](Ref*, EventType type) { events.push_back(type); });
        return scroll;
    }
    // With a 40-point view the value runs from 40 - height, where the container's top shows, up to
    // 0, where its bottom shows; above 0 the container is pulled out past the bottom edge.
    float containerY(ScrollView* scroll) const { return scroll->getInnerContainerPosition().y; }

    // In order of firing, from every view made by verticalView. Nothing empties it between steps,
    // so a test clears it before the step whose events it compares.
    std::vector<EventType> events;
};

TEST_F(ScrollViewTest, IsMadeByItsClassNameWithItsSubclasses) {
    struct Row {
        const char* className;
        std::function<bool(Ref*)> rightClass;
    };
    const Row rows[] = {
        {"ScrollView", isInstanceOf<ScrollView>},
        {"ListView", isInstanceOf<ui::ListView>},
        {"PageView", isInstanceOf<ui::PageView>},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        auto* widget = dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(row.className));
        // The cast also gives null when the factory made nothing or no widget. The assertion
        // leaves the test there, because the lines below use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(row.rightClass(widget));
        // A cast to a base class succeeds for its subclasses too, so the description is what tells
        // the exact class.
        EXPECT_EQ(widget->getDescription(), row.className);
    }
}

TEST_F(ScrollViewTest, ANewViewOfNoSizeLogsNothing) {
    // The capture has to stand before the view is created, as the lines of interest would come
    // from the creation itself.
    LogCapture log;
    ASSERT_NE(ScrollView::create(), nullptr);
    EXPECT_TRUE(log.takeLines().empty()) << "its empty stencil is no refused polygon";
}

TEST_F(ScrollViewTest, ASizeChangeShowsTheContainersTopLeftCornerAndKeepsItAtLeastTheViewsSize) {
    ScrollView* scroll = ScrollView::create();
    // Set while the view has no size yet, so 10 x 10 is accepted here; the view's later growth to
    // 40 x 60 is what must raise it.
    scroll->setInnerContainerSize(Size(10, 10));
    scroll->setContentSize(Size(40, 60));
    EXPECT_TRUE(sizeIs(scroll->getInnerContainerSize(), 40, 60));
    scroll->setInnerContainerSize(Size(40, 200));
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, 60 - 200) << "the top edge stays in place";
    // Shrinking the view from 60 to 50 moves the container from -140 to -150: its top edge, at y +
    // 200, stays level with the view's top.
    scroll->setContentSize(Size(40, 50));
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, 50 - 200);
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer) {
    ScrollView* scroll = verticalView(120);
    ui::Widget* child = ui::Widget::create();
    child->setName("item");
    scroll->addChild(child);
    EXPECT_EQ(child->getParent(), scroll->getInnerContainer());
    EXPECT_EQ(scroll->getChildByName("item"), child);
    EXPECT_EQ(scroll->getChildrenCount(), 1u);
    scroll->removeAllChildren();
    // Asks the container itself rather than the view, which shows that the removal was passed on
    // to where the child really was.
    EXPECT_EQ(scroll->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, JumpsAndPercentsPlaceTheContainer) {
    ScrollView* scroll = verticalView(120);
    struct Row {
        const char* name;
        std::function<void()> jump;
        float expectedY;
    };
    // The lowest position is 40 - 120 = -80, and a percentage p gives -80 x (1 - p / 100): 50
    // gives -40, 150 gives 40, and -50 would give -120 but is raised to -80. The rows share one
    // view and run in order: the last one expects the -80 left by the row before it to stay, where
    // a jump to the bottom would give 0.
    const Row rows[] = {
        {"bottom", [&] { scroll->jumpToBottom(); }, 0},
        {"top", [&] { scroll->jumpToTop(); }, -80},
        {"0 % shows the top", [&] { scroll->jumpToPercentVertical(0); }, -80},
        {"100 % shows the bottom", [&] { scroll->jumpToPercentVertical(100); }, 0},
        {"50 %", [&] { scroll->jumpToPercentVertical(50); }, -40},
        {"beyond 100 % passes a positive destination", [&] { scroll->jumpToPercentVertical(150); }, 40},
        {"below 0 % is raised to the lowest position", [&] { scroll->jumpToPercentVertical(-50); }, -80},
        {"corners need both axes", [&] { scroll->jumpToBottomLeft(); }, -80},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.jump();
        EXPECT_FLOAT_EQ(containerY(scroll), row.expectedY);
    }
}

TEST_F(ScrollViewTest, SettingTheContainerWhereItIsFiresNoEvent) {
    ScrollView* scroll = verticalView(120);
    scroll->setInnerContainerPosition(scroll->getInnerContainerPosition());
    EXPECT_TRUE(events.empty());
    scroll->setInnerContainerPosition(Vec2(0, -50));
    // Comparing the whole list also proves that the move fired a single event, and that no
    // scrolling event comes with a position set by code.
    EXPECT_EQ(events, std::vector<EventType>{EventType::CONTAINER_MOVED});
}

// The inertia takes the last five drag samples; the release adds one of its own. Samples spanning 0.1 s
// or more, or no time at all, leave the container where the finger left it.
TEST_F(ScrollViewTest, InertiaFollowsTheLastFiveSamplesWhenTheySpanLessThanATenthOfASecond) {
    struct Row {
        const char* name;
        int moveCount;
        int64_t msPerMove;
        int64_t restMs;
        bool glides;
    };
    // The span is four moves plus the rest before the release: 4 x 24 + 3 = 99 ms glides, 4 x 25 =
    // 100 ms does not, and 4 x 10 + 100 = 140 ms does not. Eight moves of 24 ms take far longer
    // than 0.1 s in total, but their last five samples again span 99 ms.
    const Row rows[] = {
        {"quick flick", 4, 10, 0, true},
        {"just under 0.1 s", 4, 24, 3, true},
        {"exactly 0.1 s", 4, 25, 0, false},
        {"finger rested before lifting", 4, 10, 100, false},
        {"only the last five count", 8, 24, 3, true},
        {"no time passed", 4, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScrollView* scroll = verticalView(1000);
        const Vec2 last = drag(Vec2(30, 12), steps(row.moveCount, Vec2(0, 4)), row.msPerMove);
        const float released = containerY(scroll);
        // The container starts at 40 - 1000 = -960 and follows the finger point for point from the
        // first move, so four moves of 4 leave it at -944.
        ASSERT_FLOAT_EQ(released, -960 + 4.0f * float(row.moveCount));
        lift(last, row.restMs);
        if (!row.glides) {
            EXPECT_FALSE(scroll->isAutoScrolling());
            // A frame is run as well, since a glide started by mistake would show as movement only
            // then.
            stepFrame();
            EXPECT_FLOAT_EQ(containerY(scroll), released);
        } else {
            ASSERT_TRUE(scroll->isAutoScrolling());
            // Velocity of the last five samples (the release's own is one of them, with no movement).
            const int counted = std::min(row.moveCount, 4);
            // For the quick flick: 16 points in 0.04 s is 400 points per second, which lasts (400
            // / 5)^0.25, about 2.99 s, and covers 400 x 0.7 = 280 points. The container is tall
            // enough for the glide to stay inside the bounds, so no braking disturbs the curve.
            const float seconds = float(counted * row.msPerMove + row.restMs) / 1000.0f;
            const float velocity = 4.0f * float(counted) / seconds;
            const float duration = std::pow(velocity / 5.0f, 0.25f);
            for (int frame = 1; frame <= 5; ++frame) {
                stepFrame();
                const float t = float(frame) * kFrameSeconds / duration;
                EXPECT_NEAR(containerY(scroll), released + velocity * 0.7f * TweenFunction::quintEaseOut(t),
                            1e-3)
                    << "frame " << frame;
            }
        }
        // The next row puts its view in the same place, so this one has to go or both would lie
        // under the finger.
        scene()->removeAllChildren();
    }
}

TEST_F(ScrollViewTest, WithBounceOffADragStopsExactlyAtTheEdgeAndReportsIt) {
    ScrollView* scroll = verticalView(60); // 20 points to travel
    // The container goes from 40 - 60 = -20 to -5, so only 5 of the next 15 points are left before
    // the edge.
    const Vec2 at = drag(Vec2(30, 20), steps(1, Vec2(0, 15)), 16);
    EXPECT_FLOAT_EQ(containerY(scroll), -5);
    EXPECT_EQ(events, (std::vector<EventType>{EventType::CONTAINER_MOVED, EventType::SCROLLING}));
    events.clear();
    // The clock and the finger are moved by hand from here on, because drag() would put a new
    // finger down.
    nowMs += 16;
    view.move(at.x, at.y + 15);
    EXPECT_FLOAT_EQ(containerY(scroll), 0) << "the step is cut at the edge";
    EXPECT_EQ(events, (std::vector<EventType>{EventType::CONTAINER_MOVED, EventType::SCROLLING,
                                              EventType::SCROLL_TO_BOTTOM}));
    events.clear();
    nowMs += 16;
    view.move(at.x, at.y + 25);
    EXPECT_FLOAT_EQ(containerY(scroll), 0);
    EXPECT_TRUE(events.empty()) << "a step cut to nothing moves and reports nothing";
    // The long rest keeps the release from starting a glide.
    lift(Vec2(at.x, at.y + 25), 200);
}

TEST_F(ScrollViewTest, WithBounceOnADragBeyondTheEdgeMovesAtHalfSpeedAndReportsTheBounce) {
    ScrollView* scroll = verticalView(60);
    scroll->setBounceEnabled(true);
    const Vec2 at = drag(Vec2(30, 10), steps(2, Vec2(0, 10)), 16);
    EXPECT_FLOAT_EQ(containerY(scroll), 0) << "inside until now, full speed";
    events.clear();
    nowMs += 16;
    view.move(at.x, at.y + 10);
    EXPECT_FLOAT_EQ(containerY(scroll), 10) << "started at the edge: not yet out, full speed";
    nowMs += 16;
    // Drops the events of the step that left the bounds, so the list compared below belongs to the
    // step that began outside them.
    events.clear();
    view.move(at.x, at.y + 20);
    EXPECT_FLOAT_EQ(containerY(scroll), 15) << "out of bounds: half speed";
    EXPECT_EQ(events, (std::vector<EventType>{EventType::BOUNCE_BOTTOM, EventType::CONTAINER_MOVED,
                                              EventType::SCROLLING, EventType::SCROLL_TO_BOTTOM}));

    // Released at rest: no inertia, the bounce-back runs 1 s eased out and ends inside.
    lift(Vec2(at.x, at.y + 20), 200);
    ASSERT_TRUE(scroll->isAutoScrolling());
    stepFrame();
    // The bounce-back lasts 1 s, so the time of one frame is also its progress, and the remaining
    // distance is the eased share of 15.
    EXPECT_NEAR(containerY(scroll), 15 - 15 * TweenFunction::quintEaseOut(kFrameSeconds), 1e-3);
    // The frame limit ends the loop if the scroll never stops; the check after it then fails
    // instead of the test hanging.
    for (int frame = 0; frame < 60 && scroll->isAutoScrolling(); ++frame) {
        stepFrame();
    }
    EXPECT_FALSE(scroll->isAutoScrolling());
    EXPECT_FLOAT_EQ(containerY(scroll), 0);
}

TEST_F(ScrollViewTest, AGlideThatLeavesTheBoundsBrakesAndBouncesBack) {
    ScrollView* scroll = verticalView(200); // 160 points to travel
    scroll->setBounceEnabled(true);
    // The drag itself covers 20 points, from -160 to -140. The glide of 500 x 0.7 = 350 points
    // would then end at 210, far beyond the edge at 0, if nothing braked it.
    const Vec2 at = drag(Vec2(30, 10), steps(4, Vec2(0, 5)), 10); // 500 points per second
    lift(at, 0);
    ASSERT_TRUE(scroll->isAutoScrolling());
    float previous = containerY(scroll);
    int framesOut = 0;
    float farthest = previous;
    for (int frame = 0; frame < 600 && scroll->isAutoScrolling(); ++frame) {
        stepFrame();
        const float y = containerY(scroll);
        if (y > 0) {
            ++framesOut;
        }
        farthest = std::max(farthest, y);
        previous = y;
    }
    EXPECT_FALSE(scroll->isAutoScrolling());
    EXPECT_GT(framesOut, 0) << "the glide (350 points) carries the container out at the bottom";
    // The bound takes a twentieth of the whole glide, 17.5 points. What is left at the edge is at
    // most 210, whose twentieth is 10.5, so there is room for the frame that crosses the edge.
    EXPECT_LT(farthest, 0.05f * 350) << "braking travels a twentieth of what was left";
    EXPECT_FLOAT_EQ(previous, 0) << "and the bounce-back ends on the edge";
}

TEST_F(ScrollViewTest, AnAutoScrollOfNoDurationJumpsToItsEnd) {
    ScrollView* scroll = verticalView(120);
    // The container stands at 40 - 120 = -80, and a single frame must carry it the full 30 points
    // to -50 and end the scroll.
    scroll->startAutoScroll(Vec2(0, 30), 0.0f, true);
    stepFrame();
    EXPECT_FALSE(scroll->isAutoScrolling());
    EXPECT_FLOAT_EQ(containerY(scroll), -50);
}

TEST_F(ScrollViewTest, AChildKeepsItsHighlightBelowTheCancelDistanceAndLosesItBeyondAtEitherScale) {
    // The threshold is 0.04375 inch of the screen: the same pixels whatever the design resolution.
    const float thresholdPixels = 0.04375f * ui::Helper::getScreenDpi();
    // A whole pixel or more is left on either side of the threshold, so rounding cannot tip the
    // result. At 200 dpi, for example, the threshold is 8.75 pixels, the kept move is 7 and the
    // releasing one 10.
    const float keptPixels = std::floor(thresholdPixels) - 1;
    const float releasedPixels = std::ceil(thresholdPixels) + 1;
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // Sizes below are divided by the scale, so the view covers the same 40 x 40 pixels in both
        // rounds, while touches stay in pixels. At scale 2 one point spans two pixels.
        view.setDesignResolutionSize(64 / scale, 64 / scale, ResolutionPolicy::STRETCH);
        ScrollView* scroll = ScrollView::create();
        scroll->setContentSize(Size(40 / scale, 40 / scale));
        scroll->setInnerContainerSize(Size(40 / scale, 400));
        scroll->setPositionXY(10 / scale, 10 / scale);
        scene()->addChild(scroll);
        ui::Button* button = ui::Button::createWithTextures(flatImage("b.png", 8, 8, kRed));
        // Without this the button would keep the size of its 8 x 8 texture; it has to fill the
        // container so that the finger lands on it.
        button->setIgnoreSize(false);
        button->setContentSize(Size(40 / scale, 400));
        button->setPositionXY(20 / scale, 200);
        scroll->addChild(button);
        const float startY = containerY(scroll);

        view.down(30, 30);
        ASSERT_TRUE(button->isHighlighted());
        view.move(30, 30 + keptPixels);
        EXPECT_TRUE(button->isHighlighted());
        EXPECT_FLOAT_EQ(containerY(scroll), startY) << "not yet a drag";
        view.move(30, 30 + releasedPixels);
        EXPECT_FALSE(button->isHighlighted());
        // Only the last step counts, turned from pixels into points: the distance moved before the
        // threshold is not made up. With moves to 7 and then 10 pixels the container moves 3
        // points at scale 1 and 1.5 at scale 2.
        EXPECT_FLOAT_EQ(containerY(scroll), startY + (releasedPixels - keptPixels) / scale)
            << "the step that passes the distance moves the container";
        // Rested long enough that the release starts no glide.
        nowMs += 500;
        view.up(30, 30 + releasedPixels);
        scene()->removeAllChildren();
    }
    view.setDesignResolutionSize(64, 64, ResolutionPolicy::STRETCH);
}

TEST_F(ScrollViewTest, TheBarsLengthAndPlaceFollowTheContainer) {
    ScrollView* scroll = ScrollView::create();
    scroll->setContentSize(Size(100, 200));
    scroll->setInnerContainerSize(Size(100, 400));
    ui::ScrollViewBar* bar = scroll->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scroll->getHorizontalScrollBar(), nullptr);
    struct Row {
        const char* name;
        float containerY;
        Vec2 overshoot;
        float length;
        float along;
    };
    // length = (200 - 2 x 20) x 200 / (400 + 20 x |overshoot|); along = (200 - length - 40) x ratio + 20.
    const Row rows[] = {
        {"top shown", -200, Vec2(0, 0), 80, 100},
        {"bottom shown", 0, Vec2(0, 0), 80, 20},
        {"half way", -100, Vec2(0, 0), 80, 60},
        {"pulled 10 beyond the bottom", 10, Vec2(0, -10), 160.0f * 200 / 600, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The container is placed directly and the bar told by hand, so each row chooses its
        // overshoot freely. The ratio is -y / 200, held at 0 or above: -100 gives 0.5, so along =
        // (200 - 80 - 40) x 0.5 + 20 = 60, while 10 gives 0 and along = 20.
        scroll->getInnerContainer()->setPositionXY(0, row.containerY);
        bar->onScrolled(row.overshoot);
        EXPECT_NEAR(bar->getBody()->getScaleY(), row.length, 1e-3);
        EXPECT_NEAR(bar->getPositionY(), row.along, 1e-3);
        EXPECT_FLOAT_EQ(bar->getPositionX(), 100 - 20);
        // The upper cap sits at the body's length and must move with it, or a gap or overlap would
        // show when the bar shrinks.
        EXPECT_NEAR(bar->getUpperHalfCircle()->getPositionY(), row.length, 1e-3);
    }
}

TEST_F(ScrollViewTest, AViewAsLargeAsItsContainerGivesABarAtTheStartOfItsTrack) {
    ScrollView* scroll = ScrollView::create();
    scroll->setDirection(ScrollView::Direction::HORIZONTAL);
    scroll->setContentSize(Size(100, 50));
    ui::ScrollViewBar* bar = scroll->getHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scroll->getVerticalScrollBar(), nullptr);
    // The container has grown to the view's size, so there is no distance to scroll and the ratio
    // would be 0 / 0; the bar must fall back to the start at 20. Its length is (100 - 2 x 20) x
    // 100 / 100 = 60.
    bar->onScrolled(Vec2::ZERO);
    EXPECT_NEAR(bar->getBody()->getScaleY(), 60, 1e-3);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 20);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20);
    // The horizontal bar is the vertical one turned by a quarter, which is why its length is read
    // from the y scale above.
    EXPECT_FLOAT_EQ(bar->getRotation(), 90);
}

TEST_F(ScrollViewTest, TheBarShowsOnScrollingAndFadesOutOnceNoFingerIsDown) {
    EXPECT_EQ(ScrollView::create()->getVerticalScrollBar()->getDisplayedOpacity(), 0)
        << "hidden until the first scroll";
    ScrollView* scroll = verticalView(120);
    ui::ScrollViewBar* bar = scroll->getVerticalScrollBar();
    EXPECT_EQ(bar->getDisplayedOpacity(), 102) << "the container's resize shows it";
    // Enough frames to outlast the 0.2 s fade, which runs at once as no finger is down.
    for (int frame = 0; frame < 13; ++frame) {
        stepFrame();
    }
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    const Vec2 at = drag(Vec2(30, 20), steps(1, Vec2(0, 5)), 16);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    stepFrame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 102) << "a finger is down";
    lift(at, 200);
    for (int frame = 1; frame <= 3; ++frame) {
        stepFrame();
        const float remaining = 0.2f - float(frame) * kFrameSeconds;
        // The displayed opacity is a whole number, so the check allows one step of rounding.
        EXPECT_NEAR(bar->getDisplayedOpacity(), int(102 * remaining / 0.2f), 1) << "frame " << frame;
    }
    for (int frame = 0; frame < 12; ++frame) {
        stepFrame();
    }
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    view.down(30, 20);
    view.up(30, 20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "a faded bar stays hidden until the next scroll";
    bar->setOpacity(200);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "the stored opacity shows at the next scroll";
    // The drag left the container at -75, so this jump really moves it and counts as a scroll.
    scroll->jumpToBottom();
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
}

TEST_F(ScrollViewTest, ViewsOfNoSizeAndWildPercentsGiveFinitePositions) {
    ScrollView* scroll = ScrollView::create();
    scroll->setDirection(ScrollView::Direction::BOTH);
    scene()->addChild(scroll);
    // View and container have no size, so there is no distance to scroll, and dividing by it or by
    // the container's length would give NaN or infinity, which the isfinite checks below would
    // catch.
    for (float percent : {-1e9f, 0.0f, 100.0f, 1e9f}) {
        scroll->jumpToPercentBothDirection(Vec2(percent, percent));
        scroll->jumpToPercentVertical(percent);
        scroll->jumpToPercentHorizontal(percent);
    }
    for (ui::ScrollViewBar* bar : {scroll->getVerticalScrollBar(), scroll->getHorizontalScrollBar()}) {
        ASSERT_NE(bar, nullptr);
        bar->onScrolled(Vec2(0, 0));
        EXPECT_TRUE(std::isfinite(bar->getPositionX()) && std::isfinite(bar->getPositionY()));
        EXPECT_TRUE(std::isfinite(bar->getBody()->getScaleY()));
    }
    EXPECT_TRUE(std::isfinite(scroll->getInnerContainerPosition().x));
    EXPECT_TRUE(std::isfinite(scroll->getInnerContainerPosition().y));
    renderScene();
}

TEST_F(ScrollViewTest, ContentIsDrawnOnlyInsideTheViewsRectangle) {
    ScrollView* scroll = verticalView(90);
    // The bar would be drawn over the image and take red pixels away from the counts.
    scroll->setScrollBarEnabled(false);
    ui::ImageView* image = ui::ImageView::create(flatImage("tall.png", 60, 90, kRed));
    ASSERT_NE(image, nullptr);
    image->setAnchorPoint(Vec2::ZERO);
    scroll->addChild(image);
    // At -50 the image's top edge meets the view's top, so only its lower part has to be cut. At
    // -20 it spans -10 to 80 on the surface and has to be cut at both edges.
    for (float y : {-50.0f, -20.0f}) {
        SCOPED_TRACE(y);
        scroll->setInnerContainerPosition(Vec2(0, y));
        renderScene();
        // Rows 10 and 49 are the first and last inside the view, and row 50 is the first above it,
        // so a clip that is off by one row shows up.
        for (int row : {5, 10, 49, 50, 58}) {
            const bool inside = row >= 10 && row < 50;
            EXPECT_EQ(pixelsInRow(row, kRed), inside ? 40 : 0) << "row " << row;
        }
        EXPECT_EQ(pixelsInRow(30, kRed, 0, 10), 0);
        EXPECT_EQ(pixelsInRow(30, kRed, 50, 64), 0) << "the 60-wide image is cut at the view's right edge";
    }
}

} // namespace
} // namespace tessel::test
