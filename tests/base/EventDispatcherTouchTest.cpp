/*
 * Checks how a touch travels through one-by-one and all-at-once listeners, per camera and per
 * phase. send() wraps the touches in an EventTouch, dispatches it and returns the lines the
 * callbacks wrote to _calls, where a suffix names the camera whose pass made the call. The answer
 * a listener gives to Began decides whether it hears the later phases of that touch, so a gesture
 * has to be sent in phase order with the same Touch object. TouchSceneTest puts nodes and a second
 * camera on top of this, and the later cases change listeners from inside their own callbacks.
 */
#include "base/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "EventTestFixture.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/TextJoin.h"
#include "math/Rect.h"
#include "platform/Touch.h"

namespace tessel {
namespace {

using Calls = std::vector<std::string>;
using Code = EventTouch::EventCode;

const char* phaseName(Code code) {
    switch (code) {
    case Code::Began:
        return "began";
    case Code::Moved:
        return "moved";
    case Code::Ended:
        return "ended";
    case Code::Cancelled:
        return "cancelled";
    }
    // Reached only by a value outside the four enumerators. With no default label, compilers can
    // warn when an enumerator is added and not handled.
    return "?";
}

class TouchDispatchTest : public test::EventTest {
protected:
    /// A one-by-one listener recording "name phase"; it claims on began when `claims` says so.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, std::function<bool(Touch*)> claims,
                                         bool swallows) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            // Recorded before claims is asked, so a listener that declines still shows up with
            // "began".
            record(name, Code::Began);
            return claims(touch);
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { record(name, Code::Moved); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { record(name, Code::Ended); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { record(name, Code::Cancelled); };
        // Swallowing takes effect only for touches the listener has claimed; one it declines goes
        // on to the next listener.
        listener->setSwallowTouches(swallows);
        return listener;
    }

    // Gives the same answer for every touch, wherever it lies.
    EventListenerTouchOneByOne* fixedOneByOne(const std::string& name, int priority, bool claims,
                                              bool swallows) {
        EventListenerTouchOneByOne* listener = oneByOne(
            name, [claims](Touch*) { return claims; }, swallows);
        _dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name, int priority) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. The inner lambda copies name and phase, because
        // recordTouches is gone by the time the callback runs. With touch 2 alone it writes "all
        // began #2".
        auto recordTouches = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string line = name + " " + phase;
                for (Touch* touch : touches) {
                    line += tessel::joinText(" #", touch->getId());
                }
                _calls.push_back(line);
            };
        };
        listener->onTouchesBegan = recordTouches("began");
        listener->onTouchesMoved = recordTouches("moved");
        listener->onTouchesEnded = recordTouches("ended");
        listener->onTouchesCancelled = recordTouches("cancelled");
        _dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    void record(const std::string& name, Code code) {
        std::string line = name + " " + phaseName(code);
        Camera* camera = Camera::getVisitingCamera();
        if (camera != nullptr) {
            // Any camera other than _userCamera counts as the default one. Where no user camera is
            // set, the pointer is null and each camera pass is marked "@default". Fixed-priority
            // calls run with no visiting camera and get no suffix.
            line += camera == _userCamera ? "@user" : "@default";
        }
        _calls.push_back(line);
    }

    Calls send(Code code, const std::vector<Touch*>& touches) {
        _calls.clear();
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        _dispatcher->dispatchEvent(&event);
        // The visiting camera has to be reset however the dispatch ended, swallowed and stopped
        // touches included. A leftover one would add a suffix to later fixed-priority lines.
        EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
        return _calls;
    }

    Camera* _userCamera = nullptr;
};

// Four overlapping nodes, seen by two cameras: the default one (flag 1, depth 0) and a user camera
// (flag 2, depth 1, so its pass comes first). Hit tests use view points.
class TouchSceneTest : public TouchDispatchTest {
protected:
    void SetUp() override {
        TouchDispatchTest::SetUp();
        _scene = Scene::create();
        _userCamera = Camera::create();
        _userCamera->setCameraFlag(2);
        _userCamera->setDepth(1);
        _scene->addChild(_userCamera);
        _director->runWithScene(_scene);
        _director->setNextScene();

        // These two decline each touch and only mark when the stages before and after the nodes
        // are reached.
        fixedOneByOne("-1", -1, false, false);
        fixedOneByOne("+1", 1, false, false);
        // The third argument is matched against the camera flags: back and front (1) belong to the
        // default camera, hud (2) to the user camera, and both (3 = 1 | 2) to the two of them.
        addNode("back", Rect(0, 0, 100, 100), 1, false);
        addNode("front", Rect(50, 50, 100, 100), 1, true);
        addNode("hud", Rect(0, 0, 50, 50), 2, true);
        addNode("both", Rect(120, 120, 80, 80), 3, false);
    }

    void addNode(const std::string& name, const Rect& area, uint16_t cameraMask, bool swallows) {
        Node* node = Node::create();
        node->setCameraMask(cameraMask);
        _scene->addChild(node);
        // The hit area lives in the callback, in view points; the node supplies only the drawing
        // order and the camera mask.
        EventListenerTouchOneByOne* listener = oneByOne(
            name, [area](Touch* touch) { return area.containsPoint(touch->getLocationInView()); }, swallows);
        _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    Scene* _scene = nullptr;
};

// At (10, 10) hud claims and swallows in the user pass, so the default pass makes no call. At (60,
// 60) front swallows before back is asked. At (75, 25) the point is outside front, whose area
// starts at y = 50, and back claims without swallowing, so "+1" still hears it. At (130, 130) both
// claims in each pass but does not swallow, and front ends the walk.
TEST_F(TouchSceneTest, OffersEachTouchPerCameraTopMostNodeFirstUntilOneSwallows) {
    // Node order: both, hud, front, back (drawn last first); the user camera sees both and hud.
    const struct {
        const char* name;
        float x, y;
        Calls expected;
    } rows[] = {
        {"hud over back: the user camera's node swallows first",
         10,
         10,
         {"-1 began", "both began@user", "hud began@user"}},
        {"front over back",
         60,
         60,
         {"-1 began", "both began@user", "hud began@user", "both began@default", "front began@default"}},
        {"back alone, not swallowing: the positive priority follows",
         75,
         25,
         {"-1 began", "both began@user", "hud began@user", "both began@default", "front began@default",
          "back began@default", "+1 began"}},
        {"both is offered once per camera",
         130,
         130,
         {"-1 began", "both began@user", "hud began@user", "both began@default", "front began@default"}},
        {"nobody",
         300,
         300,
         {"-1 began", "both began@user", "hud began@user", "both began@default", "front began@default",
          "back began@default", "+1 began"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Touch touch;
        touch.setTouchInfo(0, row.x, row.y);
        EXPECT_EQ(send(Code::Began, {&touch}), row.expected);
        // Drops the claims before touch goes out of scope; the same listeners serve the next row.
        send(Code::Cancelled, {&touch});
    }
}

// A claim belongs to a camera pass: both answered yes in two passes and so hears each later phase
// twice. The listeners that declined, "-1" and hud, stay silent, as does back, which was never
// asked.
TEST_F(TouchSceneTest, ClaimedTouchesFollowTheirListenersThroughEveryPhase) {
    Touch touch;
    touch.setTouchInfo(0, 130, 130);
    send(Code::Began, {&touch});
    // both claimed it through both cameras, front claimed and swallowed it.
    EXPECT_EQ(send(Code::Moved, {&touch}),
              (Calls{"both moved@user", "both moved@default", "front moved@default"}));
    EXPECT_EQ(send(Code::Ended, {&touch}),
              (Calls{"both ended@user", "both ended@default", "front ended@default"}));
    // The gesture is over: nobody holds the touch any more.
    EXPECT_EQ(send(Code::Moved, {&touch}), Calls{});
}

TEST_F(TouchSceneTest, NodesOutsideEveryVisibleCamerasFlagGetNothing) {
    // A hidden camera loses its whole pass. At this point hud would otherwise swallow the touch,
    // as in the first row of the table above.
    _userCamera->setVisible(false);
    Touch touch;
    touch.setTouchInfo(0, 10, 10);
    // hud is seen only by the hidden camera: back gets the touch.
    EXPECT_EQ(send(Code::Began, {&touch}), (Calls{"-1 began", "both began@default", "front began@default",
                                                  "back began@default", "+1 began"}));
}

TEST_F(TouchDispatchTest, WithoutARunningSceneOnlyFixedPriorityListenersAreCalled) {
    Node* node = Node::create();
    node->retain();
    EventListenerTouchOneByOne* listener = oneByOne(
        "node", [](Touch*) { return true; }, false);
    _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // Unpauses the listener, so that its silence below comes from the missing scene and not from a
    // paused node.
    node->resume();
    fixedOneByOne("fixed", 1, true, false);
    Touch touch;
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{"fixed began"});
    _dispatcher->removeEventListenersForTarget(node);
    node->release();
}

TEST_F(TouchDispatchTest, SwallowingHidesAClaimedTouchFromLaterListenersInEveryPhase) {
    const struct {
        const char* name;
        bool swallows;
        Calls began, moved, ended;
    } rows[] = {
        {"A swallows", true, {"A began"}, {"A moved"}, {"A ended"}},
        {"A does not swallow", false, {"A began", "B began"}, {"A moved", "B moved"}, {"A ended", "B ended"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the A and B of the previous row, which would otherwise be called as well.
        _dispatcher->removeAllEventListeners();
        fixedOneByOne("A", -2, true, row.swallows);
        fixedOneByOne("B", -1, true, false);
        Touch touch;
        EXPECT_EQ(send(Code::Began, {&touch}), row.began);
        EXPECT_EQ(send(Code::Moved, {&touch}), row.moved);
        EXPECT_EQ(send(Code::Ended, {&touch}), row.ended);
    }
}

TEST_F(TouchDispatchTest, AListenerThatDeclinedGetsNoLaterPhase) {
    fixedOneByOne("decliner", 1, false, false);
    Touch touch;
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{"decliner began"});
    EXPECT_EQ(send(Code::Moved, {&touch}), Calls{});
    EXPECT_EQ(send(Code::Cancelled, {&touch}), Calls{});
}

TEST_F(TouchDispatchTest, AllAtOnceListenersGetTheTouchesNobodySwallowed) {
    Touch first;
    first.setTouchInfo(1, 0, 0);
    Touch second;
    second.setTouchInfo(2, 0, 0);
    // Claims and swallows only the first touch; each touch is offered separately, in order.
    EventListenerTouchOneByOne* picky = oneByOne(
        "picky", [&first](Touch* touch) { return touch == &first; }, true);
    _dispatcher->addEventListenerWithFixedPriority(picky, 1);
    allAtOnce("all", 2);

    // picky is asked once per touch, hence two lines, but claims only the first. The all-at-once
    // listener gets what is left, touch 2, in a single call.
    EXPECT_EQ(send(Code::Began, {&first, &second}), (Calls{"picky began", "picky began", "all began #2"}));
    EXPECT_EQ(send(Code::Moved, {&first, &second}), (Calls{"picky moved", "all moved #2"}));
    // Every touch swallowed: the all-at-once stage is skipped.
    EXPECT_EQ(send(Code::Ended, {&first}), Calls{"picky ended"});
    // picky never claimed the second touch, so nothing keeps it from the all-at-once stage.
    EXPECT_EQ(send(Code::Moved, {&second}), Calls{"all moved #2"});
}

TEST_F(TouchDispatchTest, AStoppedTouchEndsTheDispatchAndAppliesDeferredChangesAtOnce) {
    // Created but not registered: the callback below registers it in the middle of a dispatch.
    EventListenerTouchOneByOne* late = oneByOne(
        "late", [](Touch*) { return false; }, false);
    auto* stopper = EventListenerTouchOneByOne::create();
    EventListenerTouchOneByOne* doomed = fixedOneByOne("doomed", 5, true, false);
    stopper->onTouchBegan = [&](Touch*, Event* event) {
        _calls.push_back("stopper began");
        // Makes the changes on the first touch only; on the second, late is already registered and
        // the callback just stops the event.
        if (!late->isRegistered()) {
            _dispatcher->addEventListenerWithFixedPriority(late, -5);
            _dispatcher->removeEventListener(doomed);
        }
        // Comes after the two changes, so they are pending when the stop ends the dispatch. The
        // checks after the first send() expect both to be applied by then.
        event->stopPropagation();
        return true;
    };
    _dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    allAtOnce("all", 2);
    // Taken while doomed is registered, so it includes the dispatcher's reference, the one that
    // has to go.
    const unsigned doomedCount = doomed->getReferenceCount();

    Touch touch;
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{"stopper began"});
    EXPECT_TRUE(late->isRegistered());
    EXPECT_EQ(doomed->getReferenceCount(), doomedCount - 1);
    // The stopper may stop again: the next touch reaches the new listener first.
    Touch other;
    // late, at priority -5, now comes before the stopper at 1. It declines, so the touch still
    // moves on.
    EXPECT_EQ(send(Code::Began, {&other}), (Calls{"late began", "stopper began"}));
}

TEST_F(TouchDispatchTest, TheOnlyListenerMayRemoveItselfAndStop) {
    auto* loner = EventListenerTouchOneByOne::create();
    loner->onTouchBegan = [&](Touch*, Event* event) {
        _calls.push_back("loner began");
        // Removes the listener whose callback is running, and it is the only one in the list.
        _dispatcher->removeEventListener(loner);
        event->stopPropagation();
        return true;
    };
    _dispatcher->addEventListenerWithFixedPriority(loner, 1);
    const unsigned registeredCount = loner->getReferenceCount();
    Touch touch;
    // The stop applies the removal inside the walk; the emptied list must outlive the walk.
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{"loner began"});
    EXPECT_EQ(loner->getReferenceCount(), registeredCount - 1);
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{});
}

TEST_F(TouchDispatchTest, AListenerRemovedInItsOwnBeganKeepsNoClaim) {
    auto* quitter = EventListenerTouchOneByOne::create();
    quitter->onTouchBegan = [&](Touch*, Event*) {
        _calls.push_back("quitter began");
        _dispatcher->removeEventListener(quitter);
        return true;
    };
    quitter->onTouchEnded = [this](Touch*, Event*) { _calls.push_back("quitter ended"); };
    // Together with the true returned from began this would normally hide the touch from adder.
    // The removal inside the callback cancels both the claim and the swallowing.
    quitter->setSwallowTouches(true);
    // Needed to read getClaimedTouches() after the dispatcher has let go of the listener.
    quitter->retain();
    _dispatcher->addEventListenerWithFixedPriority(quitter, 1);
    // Registered inside a touch callback: not called for the event being dispatched.
    EventListenerTouchOneByOne* added = nullptr;
    auto* adder = EventListenerTouchOneByOne::create();
    adder->onTouchBegan = [&](Touch*, Event*) {
        _calls.push_back("adder began");
        // Registers the extra listener once, although adder is called again for the second touch.
        if (added == nullptr) {
            added = oneByOne(
                "added", [](Touch*) { return true; }, false);
            // Priority 3 lies behind adder's 2, so the current walk would still reach the new
            // listener if it were added at once.
            _dispatcher->addEventListenerWithFixedPriority(added, 3);
        }
        return false;
    };
    _dispatcher->addEventListenerWithFixedPriority(adder, 2);

    Touch touch;
    // Removed before it could swallow: the touch goes on to the next listener.
    EXPECT_EQ(send(Code::Began, {&touch}), (Calls{"quitter began", "adder began"}));
    EXPECT_TRUE(quitter->getClaimedTouches().empty());
    // Nobody holds this touch: quitter is gone, adder declined, and added was not there when it
    // began.
    EXPECT_EQ(send(Code::Ended, {&touch}), Calls{});
    Touch next;
    EXPECT_EQ(send(Code::Began, {&next}), (Calls{"adder began", "added began"}));
    quitter->release();
}

TEST_F(TouchDispatchTest, APausedNodeKeepsItsClaimAndResumesTheGesture) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    _director->setNextScene();
    Node* node = Node::create();
    scene->addChild(node);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne(
                                                            "node", [](Touch*) { return true; }, false),
                                                        node);

    Touch touch;
    EXPECT_EQ(send(Code::Began, {&touch}), Calls{"node began@default"});
    node->pause();
    // The phase is skipped while the node is paused, but the claim must survive it. Otherwise the
    // Ended sent after resume() would reach nobody.
    EXPECT_EQ(send(Code::Moved, {&touch}), Calls{});
    node->resume();
    EXPECT_EQ(send(Code::Ended, {&touch}), Calls{"node ended@default"});
}

TEST_F(TouchDispatchTest, TouchCallbacksMayPostCustomEvents) {
    std::vector<std::string> posted;
    _dispatcher->addCustomEventListener("touch_begin", [&posted](EventCustom* event) {
        posted.push_back(static_cast<Touch*>(event->getUserData()) != nullptr ? "touch_begin" : "null");
    });
    auto* board = EventListenerTouchOneByOne::create();
    board->onTouchBegan = [this](Touch* touch, Event*) {
        // Runs nested inside the touch dispatch. The custom listener is called right away, with
        // the touch as user data, so posted is filled by the time send() returns.
        _dispatcher->dispatchCustomEvent("touch_begin", touch);
        return true;
    };
    _dispatcher->addEventListenerWithFixedPriority(board, 1);
    Touch touch;
    send(Code::Began, {&touch});
    EXPECT_EQ(posted, Calls{"touch_begin"});
}

} // namespace
} // namespace tessel
