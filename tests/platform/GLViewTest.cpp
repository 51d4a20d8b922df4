/*
 * Drives GLView through a minimal subclass and checks how a frame size, a design size and a policy
 * turn into scales, viewport, visible area and scissor boxes. Touches enter as parallel arrays of
 * ids and pixel positions, take slots in the view and leave through the Director's event
 * dispatcher. The fixture's listener notes each dispatch in deliveries and retains its touches in
 * kept, so a test reads both after the handler returns. A view needs its frame size first and its
 * design size second, before touches are sent to it.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "platform/Touch.h"
#include "support/GlTestContext.h"

namespace tessel {
namespace {

// The platform part of a view: a surface of a given pixel size and nothing else.
class SurfaceView : public GLView {
public:
    // The view comes back autoreleased, so a test uses it without owning a reference and must not
    // release it.
    static SurfaceView* create(float width, float height) {
        auto* view = new SurfaceView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// One callback of the listener. The phase is 0 for began, 1 for moved, 2 for ended and 3 for
// cancelled, and ids[i] and points[i] belong to the same touch. The values are copied out because
// a later move changes the Touch itself.
struct Delivery {
    int phase;
    std::vector<int> ids;
    std::vector<Vec2> points;
};

class GLViewTest : public test::GlTest {
protected:
    void SetUp() override {
        Director::getInstance(); // lives for the whole program: made before the leak count starts
        GlTest::SetUp();
        listener = EventListenerTouchAllAtOnce::create();
        // Makes one callback per phase. The inner lambda copies the phase, since the parameter of
        // the outer one is gone by the time a touch arrives.
        auto record = [this](int phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                Delivery delivery{phase, {}, {}};
                for (Touch* touch : touches) {
                    delivery.ids.push_back(touch->getId());
                    delivery.points.push_back(touch->getLocationInView());
                    // A touch is added once per delivery it appears in, with one reference for
                    // each entry, which TearDown gives back one by one.
                    kept.push_back(touch);
                    touch->retain();
                }
                deliveries.push_back(delivery);
            };
        };
        listener->onTouchesBegan = record(0);
        listener->onTouchesMoved = record(1);
        listener->onTouchesEnded = record(2);
        listener->onTouchesCancelled = record(3);
        dispatcher()->addEventListenerWithFixedPriority(listener, -1);
        dispatcher()->setEnabled(true);
    }
    void TearDown() override {
        // The dispatcher outlives the fixture, and the callbacks hold a pointer to the fixture, so
        // the listener has to go before the fixture does. The kept touches are released before the
        // base TearDown because the leak count has been running since SetUp.
        dispatcher()->removeEventListener(listener);
        for (Touch* touch : kept) {
            touch->release();
        }
        GlTest::TearDown();
    }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    EventListenerTouchAllAtOnce* listener = nullptr;
    std::vector<Delivery> deliveries;
    std::vector<Touch*> kept;
};

// FIXED_WIDTH takes its scale from the width alone: 750 / 640 = 1.171875. The design height
// becomes 1334 / 1.171875 = 1138.35, rounded up to 1139, so the viewport is 1139 * 1.171875 =
// 1334.765625 pixels high. The excess of 0.765625 is split evenly, which gives the origin of
// -0.3828125.
TEST_F(GLViewTest, ThePoliciesGiveTheirScalesViewportsAndVisibleAreas) {
    const struct {
        const char* name;
        float screenW, screenH;
        ResolutionPolicy policy;
        // COVER uses the larger of the two ratios and CONTAIN the smaller. For 640 x 960 on 768 x
        // 1024 these are 768 / 640 = 1.2 and 1024 / 960 = 1.0667. STRETCH keeps one ratio per
        // axis, though both are 0.5 in its row.
        float scaleX, scaleY;
        // In pixels. A negative origin means the picture runs over the surface: COVER is 960 * 1.2
        // = 1152 high on 1024, so 64 pixels are cut at each end. CONTAIN leaves bars instead, (768
        // - 682.67) / 2 = 42.67 wide.
        Rect viewport;
        // The design size after the call, which differs from the requested 640 x 960 under the two
        // FIXED policies: the free side follows the screen.
        Size design;
        // In design points. Under COVER 1024 / 1.2 = 853.33 of the 960 points stay on screen,
        // starting 64 / 1.2 = 53.33 from the bottom.
        Size visibleSize;
        Vec2 visibleOrigin;
    } rows[] = {
        {"fixed width on 750x1334", 750, 1334, ResolutionPolicy::FIXED_WIDTH, 1.171875f, 1.171875f,
         Rect(0, -0.3828125f, 750, 1334.765625f), Size(640, 1139), Size(640, 1139), Vec2(0, 0)},
        {"cover on 768x1024", 768, 1024, ResolutionPolicy::COVER, 1.2f, 1.2f, Rect(0, -64, 768, 1152),
         Size(640, 960), Size(640, 853.3333f), Vec2(0, 53.33333f)},
        {"contain on 768x1024", 768, 1024, ResolutionPolicy::CONTAIN, 1.0666667f, 1.0666667f,
         Rect(42.666667f, 0, 682.66667f, 1024), Size(640, 960), Size(640, 960), Vec2(0, 0)},
        {"stretch on 320x480", 320, 480, ResolutionPolicy::STRETCH, 0.5f, 0.5f, Rect(0, 0, 320, 480),
         Size(640, 960), Size(640, 960), Vec2(0, 0)},
        {"fixed height on 1280x960", 1280, 960, ResolutionPolicy::FIXED_HEIGHT, 1.0f, 1.0f,
         Rect(0, 0, 1280, 960), Size(1280, 960), Size(1280, 960), Vec2(0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SurfaceView* view = SurfaceView::create(row.screenW, row.screenH);
        view->setDesignResolutionSize(640, 960, row.policy);
        EXPECT_NEAR(view->getScaleX(), row.scaleX, 1e-5f);
        EXPECT_NEAR(view->getScaleY(), row.scaleY, 1e-5f);
        const Rect& viewport = view->getViewPortRect();
        EXPECT_NEAR(viewport.origin.x, row.viewport.origin.x, 1e-3f);
        EXPECT_NEAR(viewport.origin.y, row.viewport.origin.y, 1e-3f);
        EXPECT_NEAR(viewport.size.width, row.viewport.size.width, 1e-3f);
        EXPECT_NEAR(viewport.size.height, row.viewport.size.height, 1e-3f);
        EXPECT_NEAR(view->getDesignResolutionSize().width, row.design.width, 1e-3f);
        EXPECT_NEAR(view->getDesignResolutionSize().height, row.design.height, 1e-3f);
        EXPECT_NEAR(view->getVisibleSize().width, row.visibleSize.width, 1e-3f);
        EXPECT_NEAR(view->getVisibleSize().height, row.visibleSize.height, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().x, row.visibleOrigin.x, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().y, row.visibleOrigin.y, 1e-3f);
    }
}

TEST_F(GLViewTest, AZeroDesignSizeIsIgnoredPolicyIncluded) {
    SurfaceView* view = SurfaceView::create(100, 100);
    // One zero side is enough to have the whole call ignored: the policy stays UNSET and the scale
    // stays 1.
    view->setDesignResolutionSize(0, 960, ResolutionPolicy::COVER);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNSET);
    EXPECT_EQ(view->getScaleX(), 1.0f);
}

TEST_F(GLViewTest, ScissorRectanglesConvertToPixelsAndBack) {
    SurfaceView* view = SurfaceView::create(64, 64);
    view->setDesignResolutionSize(32, 32, ResolutionPolicy::STRETCH);
    // The scale is 64 / 32 = 2 on both axes and the viewport starts at 0, so each number simply
    // doubles on its way to GL and halves again in getScissorRect.
    view->setScissorInPoints(4, 6, 10, 12);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 8);
    EXPECT_EQ(box[1], 12);
    EXPECT_EQ(box[2], 20);
    EXPECT_EQ(box[3], 24);
    const Rect back = view->getScissorRect();
    EXPECT_FLOAT_EQ(back.origin.x, 4);
    EXPECT_FLOAT_EQ(back.size.height, 12);
    // The scissor box belongs to the context that the tests share, so the small box must not stay
    // behind.
    glScissor(0, 0, 64, 64);
}

TEST_F(GLViewTest, TouchesTakeTheLowestFreeSlotAndTheSixteenthFingerIsDropped) {
    SurfaceView* view = SurfaceView::create(640, 960);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::STRETCH);
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (int i = 0; i < 16; ++i) {
        // The ids start at 1000 so that they can't be mistaken for slot numbers, which are what
        // getId returns.
        ids.push_back(1000 + i);
        xs.push_back(float(2 * i));
        ys.push_back(100.0f);
    }
    view->handleTouchesBegin(10, ids.data(), xs.data(), ys.data());
    // Ten slots are taken, so fingers 10 to 14 get the last five and finger 15 finds none. The
    // other five are still dispatched.
    view->handleTouchesBegin(6, ids.data() + 10, xs.data() + 10, ys.data() + 10);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].ids.size(), 10u);
    EXPECT_EQ(deliveries[1].ids, (std::vector<int>{10, 11, 12, 13, 14}));
    // Pixels become design points (the scale is 2).
    EXPECT_FLOAT_EQ(deliveries[0].points[3].x, 3.0f);
    // Finger 3 is at pixel (6, 100), which is point (3, 50).
    EXPECT_FLOAT_EQ(deliveries[0].points[3].y, 50.0f);

    // The dropped finger is unknown later; lifting finger 4 frees slot 4 for the next new finger.
    view->handleTouchesEnd(1, &ids[15], &xs[15], &ys[15]);
    // A batch without one known finger causes no dispatch at all, not one with an empty list.
    EXPECT_EQ(deliveries.size(), 2u);
    view->handleTouchesEnd(1, &ids[4], &xs[4], &ys[4]);
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[2].phase, 2);
    const intptr_t newcomer = 5000;
    const float x = 0;
    const float y = 0;
    view->handleTouchesBegin(1, &newcomer, &x, &y);
    ASSERT_EQ(deliveries.size(), 4u);
    EXPECT_EQ(deliveries[3].ids, (std::vector<int>{4}));

    // A live id begun again dispatches nothing.
    view->handleTouchesBegin(1, &ids[0], &xs[0], &ys[0]);
    EXPECT_EQ(deliveries.size(), 4u);
}

TEST_F(GLViewTest, MovesUpdateTheTouchAndEndsReleaseItAfterTheDispatch) {
    SurfaceView* view = SurfaceView::create(100, 100);
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::STRETCH);
    const intptr_t id = 77;
    float x = 10;
    float y = 20;
    view->handleTouchesBegin(1, &id, &x, &y);
    x = 15;
    view->handleTouchesMove(1, &id, &x, &y);
    ASSERT_EQ(deliveries.size(), 2u);
    // This is the entry from the move. The touch has the new position, the one before it, and
    // still the one where the finger went down.
    Touch* touch = kept[1];
    EXPECT_FLOAT_EQ(touch->getLocationInView().x, 15.0f);
    EXPECT_FLOAT_EQ(touch->getPreviousLocationInView().x, 10.0f);
    EXPECT_FLOAT_EQ(touch->getStartLocationInView().x, 10.0f);
    // The cancel adds one reference through the listener and takes away the slot's, so the count
    // must come out unchanged.
    const unsigned int countBeforeEnd = touch->getReferenceCount();
    view->handleTouchesCancel(1, &id, &x, &y);
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[2].phase, 3);
    // The slot's reference went after the dispatch; the listener's (taken during it) remains.
    EXPECT_EQ(touch->getReferenceCount(), countBeforeEnd);
    const intptr_t unknown = 12345;
    view->handleTouchesEnd(1, &unknown, &x, &y);
    // The cancel freed the slot, so id 77 is now as unknown as 12345.
    view->handleTouchesMove(1, &id, &x, &y);
    EXPECT_EQ(deliveries.size(), 3u);
}

TEST_F(GLViewTest, EachViewKeepsItsOwnTouchSlotsAndANewViewStartsWithNone) {
    SurfaceView* first = SurfaceView::create(100, 100);
    first->setDesignResolutionSize(100, 100, ResolutionPolicy::STRETCH);
    SurfaceView* second = SurfaceView::create(200, 200);
    // 200 pixels for 100 points makes a scale of 2, while the first view has a scale of 1. The
    // same finger therefore lands on different points: pixel 40 is point 20 here.
    second->setDesignResolutionSize(100, 100, ResolutionPolicy::STRETCH);
    const intptr_t ids[2] = {7, 8};
    float xs[2] = {10, 20};
    float ys[2] = {10, 20};
    first->handleTouchesBegin(2, ids, xs, ys);
    // The same finger id on the other view is a new touch there, in that view's first free slot.
    float x = 40;
    float y = 60;
    second->handleTouchesBegin(1, &ids[0], &x, &y);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].phase, 0);
    EXPECT_EQ(deliveries[1].ids, std::vector<int>{0});
    EXPECT_FLOAT_EQ(deliveries[1].points[0].x, 20.0f) << "in the second view's points (half scale)";

    // Ending the finger on the first view ends the first view's touch, not the second's.
    x = 12;
    first->handleTouchesEnd(1, &ids[0], &x, &y);
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[2].phase, 2);
    EXPECT_EQ(deliveries[2].points[0].x, 12.0f);
    x = 50;
    second->handleTouchesMove(1, &ids[0], &x, &y);
    ASSERT_EQ(deliveries.size(), 4u);
    EXPECT_EQ(deliveries[3].phase, 1);
    EXPECT_FLOAT_EQ(deliveries[3].points[0].x, 25.0f);

    // A view that goes away with a finger down gives its touch back; the next view starts from none.
    auto* gone = new SurfaceView();
    gone->setFrameSize(100, 100);
    gone->setDesignResolutionSize(100, 100, ResolutionPolicy::STRETCH);
    const intptr_t ids2[2] = {30, 31};
    gone->handleTouchesBegin(2, ids2, xs, ys);
    ASSERT_EQ(deliveries.size(), 5u);
    // The last touch of the batch, finger 31, which sat in slot 1 of the view about to go.
    Touch* held = kept.back();
    const unsigned int before = held->getReferenceCount();
    gone->release();
    EXPECT_EQ(held->getReferenceCount(), before - 1) << "the destroyed view's slot reference went";
    SurfaceView* third = SurfaceView::create(100, 100);
    third->setDesignResolutionSize(100, 100, ResolutionPolicy::STRETCH);
    // Finger 31 was never lifted, yet it counts as new here and gets slot 0, not its former slot
    // 1.
    third->handleTouchesBegin(1, &ids2[1], &x, &y);
    ASSERT_EQ(deliveries.size(), 6u);
    EXPECT_EQ(deliveries[5].phase, 0);
    EXPECT_EQ(deliveries[5].ids, std::vector<int>{0});
}

TEST_F(GLViewTest, InTwoDTheViewOriginIsTheTopLeftOfTheScene) {
    Director* director = Director::getInstance();
    SurfaceView* view = SurfaceView::create(640, 960);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_WIDTH);
    director->setProjection(Director::Projection::TwoD);
    // View points have y growing downwards, scene points upwards. With a scale of 1 the conversion
    // is y = 960 - y, so 0 becomes 960 and the middle stays at 480.
    const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 960.0f, 1e-3f);
    const Vec2 middle = director->convertToGL(Vec2(320, 480));
    EXPECT_NEAR(middle.x, 320.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 480.0f, 1e-3f);
    EXPECT_EQ(director->getWinSize().height, 960.0f);

    // A touch at the top left of the surface lands at the top left of the scene.
    const intptr_t id = 9;
    float x = 0;
    float y = 0;
    view->handleTouchesBegin(1, &id, &x, &y);
    x = 64;
    y = 96;
    view->handleTouchesMove(1, &id, &x, &y);
    ASSERT_EQ(kept.size(), 2u);
    // getLocation gives scene points, unlike getLocationInView. The finger moved down from y 0 to
    // 96 in the view, so it went from 960 to 864 in the scene and the delta is negative.
    EXPECT_NEAR(kept[1]->getLocation().x, 64.0f, 1e-3f);
    EXPECT_NEAR(kept[1]->getLocation().y, 960.0f - 96.0f, 1e-3f);
    EXPECT_NEAR(kept[1]->getPreviousLocation().y, 960.0f, 1e-3f);
    EXPECT_NEAR(kept[1]->getDelta().y, -96.0f, 1e-3f);
    view->handleTouchesEnd(1, &id, &x, &y);
    // The Director lives on after this test, so it must not go on using this test's view.
    director->setOpenGLView(nullptr);
}

} // namespace
} // namespace tessel
