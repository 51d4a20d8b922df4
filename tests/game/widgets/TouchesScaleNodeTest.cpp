// The pan-and-zoom container with touches through the view as the host sends them: a 1280 x 1920 map in
// a 640 x 1136 visible area (the game's 640-point-wide design on a tall screen), dragged and pinched.
#include "widgets/TouchesScaleNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "2d/Scene.h"
#include "WidgetSceneTest.h"
#include "base/Director.h"

namespace tessel::test {
namespace {

// A tall screen: 640 x 1136 pixels, one pixel per design point.
class TallView : public SurfaceView {
public:
    TallView() {
        setFrameSize(640, 1136);
        setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_WIDTH);
    }
    struct Finger {
        intptr_t id;
        float x, y; // design points, y up
    };
    void send(void (GLView::*handler)(int, const intptr_t[], const float[], const float[]),
              std::initializer_list<Finger> fingers) {
        std::vector<intptr_t> ids;
        std::vector<float> xs, ys;
        for (const Finger& finger : fingers) {
            ids.push_back(finger.id);
            xs.push_back(finger.x);
            ys.push_back(1136.0f - finger.y);
        }
        (this->*handler)(int(ids.size()), ids.data(), xs.data(), ys.data());
    }
};

// Positions come through the view's conversion of touch points: equal within a thousandth of a point.
::testing::AssertionResult near(const Vec2& actual, float x, float y) {
    if (std::fabs(actual.x - x) <= 1e-3f && std::fabs(actual.y - y) <= 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") is not (" << x << ", " << y << ")";
}

class PanAndZoom : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        Director::getInstance()->setOpenGLView(&tall);
        map = qxui::TouchesScaleNode::create();
        ASSERT_NE(map, nullptr);
        map->setContentSize(Size(1280, 1920));
        map->setAnchorPoint(Vec2(0.5f, 0.5f));
        map->setPositionXY(640, 960); // its lower-left corner on the screen's
        scene()->addChild(map);
    }
    void TearDown() override {
        tall.resetTouches();
        WidgetSceneTest::TearDown();
    }
    // One finger from a point to another, in one move.
    void drag(float fromX, float fromY, float toX, float toY) {
        tall.send(&GLView::handleTouchesBegin, {{1, fromX, fromY}});
        tall.send(&GLView::handleTouchesMove, {{1, toX, toY}});
        tall.send(&GLView::handleTouchesEnd, {{1, toX, toY}});
    }
    // Two fingers on a horizontal line about (x, y), from one half distance to another.
    void pinch(float x, float y, float fromHalf, float toHalf) {
        tall.send(&GLView::handleTouchesBegin, {{1, x - fromHalf, y}, {2, x + fromHalf, y}});
        tall.send(&GLView::handleTouchesMove, {{1, x - toHalf, y}, {2, x + toHalf, y}});
        tall.send(&GLView::handleTouchesEnd, {{1, x - toHalf, y}, {2, x + toHalf, y}});
    }
    TallView tall;
    qxui::TouchesScaleNode* map = nullptr;
};

TEST_F(PanAndZoom, TheBoundsAreTheVisibleAreaAndADragStopsAtTheMapsEdges) {
    EXPECT_TRUE(rectIs(map->getBounds(), 0, 0, 640, 1136));
    struct Row {
        const char* what;
        Vec2 by;
        Vec2 position;
    };
    const Row rows[] = {{"a little left and down", {-100, -50}, {540, 910}},
                        {"far left: the right edge stops at the screen's", {-2000, 0}, {0, 910}},
                        {"far down: the top stops at the screen's", {0, -2000}, {0, 176}},
                        {"far right: the left edge stops", {3000, 0}, {640, 176}},
                        {"far up: the bottom stops", {0, 3000}, {640, 960}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        drag(320, 568, 320 + row.by.x, 568 + row.by.y);
        EXPECT_TRUE(near(map->getPosition(), row.position.x, row.position.y));
    }
}

TEST_F(PanAndZoom, APinchScalesAboutTheMidpointAndAGapIsClosedAtTheTopAndRight) {
    // Out to twice the size about (320, 568), (-320, -392) from the map's centre: that point of the map
    // stays under the fingers, so the centre moves twice as far away from it.
    pinch(320, 568, 50, 100);
    EXPECT_FLOAT_EQ(map->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(map->getScaleY(), 2.0f);
    EXPECT_TRUE(near(map->getPosition(), 320 + 640, 568 + 784));
    // In to a quarter of the first size: 320 x 480, smaller than the screen; stuck to top and right.
    pinch(320, 568, 100, 12.5f);
    EXPECT_FLOAT_EQ(map->getScaleX(), 0.25f);
    EXPECT_TRUE(near(map->getPosition(), 640 - 160, 1136 - 240));
}

TEST_F(PanAndZoom, ScaleStopsAtTenAndAtATenth) {
    pinch(320, 568, 10, 300);
    EXPECT_FLOAT_EQ(map->getScaleX(), 10.0f);
    EXPECT_FLOAT_EQ(map->getScaleY(), 10.0f);
    pinch(320, 568, 300, 1);
    EXPECT_FLOAT_EQ(map->getScaleX(), 0.1f);
    EXPECT_FLOAT_EQ(map->getScaleY(), 0.1f);
}

TEST_F(PanAndZoom, AThirdFingerIsIgnored) {
    tall.send(&GLView::handleTouchesBegin, {{1, 300, 500}, {2, 340, 500}});
    tall.send(&GLView::handleTouchesBegin, {{3, 100, 100}}); // the view's third slot
    tall.send(&GLView::handleTouchesMove, {{3, 600, 900}});
    EXPECT_FLOAT_EQ(map->getScaleX(), 1.0f);
    EXPECT_TRUE(near(map->getPosition(), 640, 960));
    tall.send(&GLView::handleTouchesEnd, {{1, 300, 500}, {2, 340, 500}});
    tall.send(&GLView::handleTouchesMove, {{3, 100, 100}});
    EXPECT_TRUE(near(map->getPosition(), 640, 960));
    tall.send(&GLView::handleTouchesEnd, {{3, 100, 100}});
}

TEST_F(PanAndZoom, LiftingOneFingerOfAPinchGoesOnDraggingWithoutAJump) {
    tall.send(&GLView::handleTouchesBegin, {{1, 300, 500}, {2, 340, 500}});
    tall.send(&GLView::handleTouchesEnd, {{2, 340, 500}});
    tall.send(&GLView::handleTouchesMove, {{1, 280, 480}});
    EXPECT_TRUE(near(map->getPosition(), 620, 940));
    tall.send(&GLView::handleTouchesEnd, {{1, 280, 480}});
}

TEST_F(PanAndZoom, TwoFingersOnOnePointPinchOnlyOnceTheyPart) {
    tall.send(&GLView::handleTouchesBegin, {{1, 320, 568}, {2, 320, 568}});
    tall.send(&GLView::handleTouchesMove, {{1, 320, 568}, {2, 320, 568}});
    EXPECT_FLOAT_EQ(map->getScaleX(), 1.0f);
    tall.send(&GLView::handleTouchesMove, {{1, 300, 568}, {2, 340, 568}}); // parted: the pinch starts
    EXPECT_FLOAT_EQ(map->getScaleX(), 1.0f);
    tall.send(&GLView::handleTouchesMove, {{1, 280, 568}, {2, 360, 568}});
    EXPECT_FLOAT_EQ(map->getScaleX(), 2.0f);
    EXPECT_FALSE(std::isnan(map->getPositionX()));
    tall.send(&GLView::handleTouchesEnd, {{1, 280, 568}, {2, 360, 568}});
}

TEST_F(PanAndZoom, AHiddenMapIgnoresTouchesUntilShownAgain) {
    map->setVisible(false);
    EXPECT_FALSE(map->isEnabled());
    drag(320, 568, 220, 468);
    EXPECT_TRUE(near(map->getPosition(), 640, 960));
    map->setVisible(true);
    drag(320, 568, 220, 468);
    EXPECT_TRUE(near(map->getPosition(), 540, 860));
}

} // namespace
} // namespace tessel::test
