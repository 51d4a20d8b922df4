// Touches through the view's touch path reach widgets of the running scene: claimed only where the
// widget can be hit, with clicks and cancels by where the finger ends.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "support/SurfaceView.h"
#include "ui/Layout.h"

namespace tessel::test {
namespace {

using ui::Layout;
using ui::Widget;
using Touch = Widget::TouchEventType;

// Each test builds widgets under the running scene, drives `view` with finger positions, then
// checks what the listeners set up by button() have left in `events` and `clicks`.
class WidgetTouches : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // Touches go through the director's view, as the host delivers them.
        Director::getInstance()->setOpenGLView(&view);
    }
    void TearDown() override {
        view.resetTouches();
        // The listeners capture this fixture, so the widgets holding them leave the scene while it
        // still exists.
        scene()->removeAllChildren();
        // The director holds a plain pointer to `view`, a member that dies with the fixture soon
        // after this, so the pointer must be cleared first.
        Director::getInstance()->setOpenGLView(nullptr);
        SpriteSceneTest::TearDown();
    }
    // A touch-enabled widget of 20 x 20 with its lower-left corner at (x, y), recording its events.
    Widget* button(Node* parent, float x, float y) {
        Widget* widget = Widget::create();
        widget->setIgnoreSize(false);
        widget->setContentSize(Size(20, 20));
        // With the anchor at zero the position is the corner itself: a button at (10, 10) covers
        // 10..30 on both axes, so (15, 15) hits it and (50, 50) misses.
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPositionXY(x, y);
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this](Ref*, Touch type) { events.push_back(type); });
        // Clicks are counted apart from the touch events, so a test can tell a release from a
        // click.
        widget->addClickEventListener([this](Ref*) { ++clicks; });
        parent->addChild(widget);
        return widget;
    }
    Layout* panel(float x, float y, float w, float h) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setPositionXY(x, y);
        scene()->addChild(layout);
        return layout;
    }

    SurfaceView view;
    std::vector<Touch> events;
    int clicks = 0;
};

TEST_F(WidgetTouches, AWidgetHalfOutsideAClippingLayoutReactsOnlyInsideIt) {
    // Both clipping types must give the same result; the resets at the end of the body let the
    // second pass start from an empty scene and zero counts.
    for (Layout::ClippingType type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(int(type));
        Layout* layout = panel(0, 0, 30, 30);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        button(layout, 20, 10); // spans x 20..40; the layout ends at 30
        // x 35 lies inside the button (20..40) but past the layout's edge at 30, so clipping alone
        // can reject this touch.
        view.down(35, 15);
        view.up(35, 15);
        EXPECT_TRUE(events.empty()) << "outside the clipping layout";
        view.down(25, 15);
        view.up(25, 15);
        EXPECT_EQ(clicks, 1);
        scene()->removeAllChildren();
        events.clear();
        clicks = 0;
    }
}

TEST_F(WidgetTouches, ADisabledLayoutOrAHiddenNodeAboveStopsTheTouch) {
    Layout* layout = panel(0, 0, 64, 64);
    // A node that is no widget sits between the two, so the search for a disabled ancestor has to
    // climb past it.
    Node* plain = Node::create();
    layout->addChild(plain);
    button(plain, 10, 10);
    layout->setEnabled(false);
    view.down(15, 15);
    view.up(15, 15);
    EXPECT_EQ(clicks, 0) << "a disabled widget ancestor, through a plain node";
    layout->setEnabled(true);
    plain->setVisible(false);
    view.down(15, 15);
    view.up(15, 15);
    EXPECT_EQ(clicks, 0) << "a hidden ancestor";
    // With both obstacles gone the same point clicks, which shows that the zeros above came from
    // the ancestors and not from a missed button.
    plain->setVisible(true);
    view.down(15, 15);
    view.up(15, 15);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTouches, DraggingOutAndBackInStillClicksButReleasingOutsideCancels) {
    Widget* widget = button(scene(), 10, 10);
    view.down(15, 15);
    EXPECT_TRUE(widget->isHighlighted());
    view.move(50, 50);
    EXPECT_FALSE(widget->isHighlighted());
    view.move(16, 16);
    EXPECT_TRUE(widget->isHighlighted());
    view.up(16, 16);
    EXPECT_EQ(clicks, 1);
    // The move outside and the move back are both recorded as MOVED; only the highlight tells them
    // apart.
    EXPECT_EQ(events, (std::vector<Touch>{Touch::BEGAN, Touch::MOVED, Touch::MOVED, Touch::ENDED}));

    // `clicks` is not reset here, so the 1 expected below is still the click of the first gesture.
    events.clear();
    view.down(15, 15);
    view.move(50, 50);
    view.up(50, 50);
    EXPECT_EQ(clicks, 1) << "no click released outside";
    EXPECT_EQ(events.back(), Touch::CANCELED);
}

TEST_F(WidgetTouches, ACancelReachesTheWidgetButNotItsParent) {
    // A parent widget that counts what climbs to it.
    class Parent : public Layout {
    public:
        static Parent* create() {
            auto* layout = new Parent();
            layout->init();
            layout->autorelease();
            return layout;
        }
        std::vector<Touch> seen;
        // Records the type, then hands the touch on to Layout so that the normal handling still
        // runs.
        void interceptTouchEvent(Touch type, Widget* sender, tessel::Touch* touch) override {
            seen.push_back(type);
            Layout::interceptTouchEvent(type, sender, touch);
        }
    };
    Parent* parent = Parent::create();
    parent->setContentSize(Size(64, 64));
    scene()->addChild(parent);
    button(parent, 10, 10);
    view.down(15, 15);
    view.cancel(15, 15);
    EXPECT_EQ(events, (std::vector<Touch>{Touch::BEGAN, Touch::CANCELED}));
    EXPECT_EQ(parent->seen, (std::vector<Touch>{Touch::BEGAN}));
}

TEST_F(WidgetTouches, AWidgetRemovedInItsOwnCallbackSurvivesTheCall) {
    Widget* widget = button(scene(), 10, 10);
    endFrame(); // only the scene holds it now
    bool stillReadable = false;
    widget->addTouchEventListener([&](Ref* sender, Touch type) {
        // The removal happens on ENDED, before the click callback, so something other than the
        // scene must keep the widget alive until the release is fully handled.
        if (type == Touch::ENDED) {
            auto* self = static_cast<Widget*>(sender);
            self->removeFromParent();
            stillReadable = self->getContentSize().width == 20.0f; // ASan would catch a freed widget
        }
    });
    view.down(15, 15);
    view.up(15, 15);
    EXPECT_TRUE(stillReadable);
    EXPECT_EQ(clicks, 1) << "the click callback still runs after the removal";
}

} // namespace
} // namespace tessel::test
