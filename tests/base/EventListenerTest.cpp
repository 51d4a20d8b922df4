/*
 * Exercises event listeners through the dispatcher supplied by the fixture: the state of a new
 * listener, the callbacks it needs before registration succeeds, what clone() carries over, and
 * how a dispatched event reaches a callback. A typical case creates a listener, assigns lambdas,
 * registers it with a fixed priority and dispatches an event built on the stack. The lambdas write
 * to locals captured by reference, and the assertions read those locals once dispatch has
 * returned. The final case needs no dispatcher and follows the points a Touch remembers.
 */
#include "base/EventListener.h"

#include <gtest/gtest.h>

#include <functional>

#include "EventTestFixture.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/TextJoin.h"
#include "platform/Touch.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using EventListeners = test::EventTest;

TEST_F(EventListeners, CarryTheirTypeAndIdAndStartUnregisteredPausedAndEnabled) {
    const struct {
        const char* name;
        EventListener* listener;
        EventListener::Type type;
        const char* id;
    } rows[] = {
        {"one by one", EventListenerTouchOneByOne::create(), EventListener::Type::TouchOneByOne,
         "__ts_touch_one_by_one"},
        {"all at once", EventListenerTouchAllAtOnce::create(), EventListener::Type::TouchAllAtOnce,
         "__ts_touch_all_at_once"},
        {"keyboard", EventListenerKeyboard::create(), EventListener::Type::Keyboard, "__ts_keyboard"},
        {"acceleration", EventListenerAcceleration::create([](Acceleration*, Event*) {}),
         EventListener::Type::Acceleration, "__ts_acceleration"},
        {"custom", EventListenerCustom::create("game_over", [](EventCustom*) {}), EventListener::Type::Custom,
         "game_over"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null listener ends the whole test here, before the lines below dereference it.
        ASSERT_NE(row.listener, nullptr);
        EXPECT_EQ(row.listener->getType(), row.type);
        EXPECT_EQ(static_cast<int>(row.type), static_cast<int>(row.listener->getType()));
        EXPECT_EQ(row.listener->getListenerID(), row.id);
        EXPECT_FALSE(row.listener->isRegistered());
        EXPECT_TRUE(row.listener->isPaused());
        EXPECT_TRUE(row.listener->isEnabled());
        EXPECT_EQ(row.listener->getAssociatedNode(), nullptr);
    }
    // Pins the numbers as well as the names, so adding or reordering enumerators in a way that
    // shifts either value fails here.
    EXPECT_EQ(static_cast<int>(EventListener::Type::TouchOneByOne), 1);
    EXPECT_EQ(static_cast<int>(EventListener::Type::Custom), 8);
}

TEST_F(EventListeners, AreRegisteredOnlyWithTheCallbacksTheirTypeNeeds) {
    // Builds a one-by-one listener with just the chosen callbacks. Moved and ended are set
    // together because the table needs them solely to show that they don't make up for a missing
    // began callback.
    auto oneByOne = [](bool began, bool others) {
        auto* l = EventListenerTouchOneByOne::create();
        if (began) {
            l->onTouchBegan = [](Touch*, Event*) { return true; };
        }
        if (others) {
            l->onTouchMoved = [](Touch*, Event*) {};
            l->onTouchEnded = [](Touch*, Event*) {};
        }
        return l;
    };
    auto* allEnded = EventListenerTouchAllAtOnce::create();
    allEnded->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    // onKeyPressed stays empty, so this row shows that one of the two key callbacks is enough.
    auto* keyReleased = EventListenerKeyboard::create();
    keyReleased->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};

    const struct {
        const char* name;
        EventListener* listener;
        bool accepted;
    } rows[] = {
        {"one by one without began", oneByOne(false, true), false},
        {"one by one with only began", oneByOne(true, false), true},
        {"all at once with only ended", allEnded, true},
        {"all at once with none", EventListenerTouchAllAtOnce::create(), false},
        {"keyboard with neither", EventListenerKeyboard::create(), false},
        {"keyboard with released", keyReleased, true},
        {"acceleration", EventListenerAcceleration::create([](Acceleration*, Event*) {}), true},
        {"custom with empty callback", EventListenerCustom::create("x", nullptr), false},
        {"custom with callback", EventListenerCustom::create("x", [](EventCustom*) {}), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The count is read before registration so that the check below measures the change alone,
        // whatever count create() returned.
        const unsigned before = row.listener->getReferenceCount();
        _dispatcher->addEventListenerWithFixedPriority(row.listener, 3);
        EXPECT_EQ(row.listener->isRegistered(), row.accepted);
        // checkAvailable() has to agree with the outcome of registration: a listener that says it
        // is unavailable must also have been turned away.
        EXPECT_EQ(row.listener->checkAvailable(), row.accepted);
        // A refused listener is not retained; an accepted one is, once.
        EXPECT_EQ(row.listener->getReferenceCount(), before + (row.accepted ? 1 : 0));
    }

    // addCustomEventListener hands back the listener even when it refused it.
    EventListenerCustom* refused = _dispatcher->addCustomEventListener("y", nullptr);
    // The pointer must be valid even after a refusal, so callers have to ask isRegistered() rather
    // than test for null.
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->isRegistered());
}

TEST_F(EventListeners, ClonesCopyCallbacksClaimsAndSwallowButNotRegistration) {
    int began = 0;
    auto* original = EventListenerTouchOneByOne::create();
    // Returning true claims the touch. Without a claim, the later comparison of claimed touches
    // would hold for two empty lists and prove nothing.
    original->onTouchBegan = [&began](Touch*, Event*) {
        ++began;
        return true;
    };
    original->setSwallowTouches(true);
    // A priority other than 0 matters here: the clone is expected to report 0, which would look
    // the same as a copied priority if the original also used 0.
    _dispatcher->addEventListenerWithFixedPriority(original, -1);

    Touch touch;
    touch.setTouchInfo(0, 1, 2);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::Began);
    event.setTouches({&touch});
    _dispatcher->dispatchEvent(&event);
    ASSERT_EQ(original->getClaimedTouches().size(), 1u);

    EventListenerTouchOneByOne* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->isSwallowTouches());
    // The clone starts with the touch its original has already claimed, although it is neither
    // registered nor running itself.
    EXPECT_EQ(copy->getClaimedTouches(), original->getClaimedTouches());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_EQ(copy->getFixedPriority(), 0);
    // Calls the copied lambda directly, without the dispatcher. It captured the same counter as
    // the original, so began goes from 1 after the dispatch to 2 here.
    EXPECT_TRUE(copy->onTouchBegan(&touch, &event));
    EXPECT_EQ(began, 2);

    // Every class clones into its own class with its own callbacks.
    int customCalls = 0;
    auto* custom = EventListenerCustom::create("ping", [&customCalls](EventCustom*) { ++customCalls; });
    // Assigning to the derived pointer type without a cast also checks, at compile time, that
    // clone() returns the listener's own class.
    EventListenerCustom* customCopy = custom->clone();
    ASSERT_NE(customCopy, nullptr);
    EXPECT_EQ(customCopy->getListenerID(), "ping");
    // The original is left unregistered, so the single counted call can only have come through the
    // clone.
    _dispatcher->addEventListenerWithFixedPriority(customCopy, 1);
    _dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(customCalls, 1);

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
    EventListenerKeyboard* keyboardCopy = keyboard->clone();
    ASSERT_NE(keyboardCopy, nullptr);
    // The pressed callback alone makes the clone available, and the released callback that was
    // never set must stay empty in it.
    EXPECT_TRUE(keyboardCopy->checkAvailable());
    EXPECT_FALSE(keyboardCopy->onKeyReleased);

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    EventListenerTouchAllAtOnce* allCopy = allAtOnce->clone();
    ASSERT_NE(allCopy, nullptr);
    EXPECT_TRUE(allCopy->onTouchesCancelled != nullptr);
    EXPECT_FALSE(allCopy->onTouchesBegan);
}

TEST_F(EventListeners, KeyboardCallsPressedOrReleasedByTheEventsFlag) {
    std::vector<std::string> calls;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&calls](EventKeyboard::KeyCode code, Event*) {
        calls.push_back(tessel::joinText("pressed ", static_cast<int>(code)));
    };
    listener->onKeyReleased = [&calls](EventKeyboard::KeyCode code, Event*) {
        calls.push_back(tessel::joinText("released ", static_cast<int>(code)));
    };
    _dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // The second argument picks the callback: false leads to onKeyReleased, true to onKeyPressed.
    // Sending the release first also shows that no earlier press is needed.
    EventKeyboard released(EventKeyboard::KeyCode::Back, false);
    _dispatcher->dispatchEvent(&released);
    EventKeyboard pressed(EventKeyboard::KeyCode::Enter, true);
    _dispatcher->dispatchEvent(&pressed);
    // Exactly one entry per event, in dispatch order. Calling both callbacks for one event would
    // add lines and fail the comparison.
    const std::vector<std::string> expected = {
        tessel::joinText("released ", static_cast<int>(EventKeyboard::KeyCode::Back)),
        tessel::joinText("pressed ", static_cast<int>(EventKeyboard::KeyCode::Enter))};
    EXPECT_EQ(calls, expected);
}

TEST_F(EventListeners, AccelerationListenersReceiveTheEventsOwnCopyOfTheSample) {
    Acceleration sample;
    sample.x = 0.5;
    sample.y = -1;
    sample.z = 0.25;
    sample.timestamp = 12.5;
    EventAcceleration event(sample);
    sample.x = 9; // the event copied the sample

    Acceleration* seen = nullptr;
    double seenX = 0;
    double seenTimestamp = 0;
    _dispatcher->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
            // Keeps the address and the values separately: the address tells whose sample was
            // passed, the values tell what it held during the call.
            seen = acc;
            seenX = acc->x;
            seenTimestamp = acc->timestamp;
        }),
        1);
    _dispatcher->dispatchEvent(&event);
    // The callback gets a pointer to the sample stored inside the event, not to a further copy, so
    // it is valid no longer than the event. Its x is still 0.5, not the 9 written to the local
    // afterwards.
    EXPECT_EQ(seen, event.getAcceleration());
    EXPECT_DOUBLE_EQ(seenX, 0.5);
    EXPECT_DOUBLE_EQ(seenTimestamp, 12.5);
}

TEST_F(EventListeners, CustomEventsCarryTheSendersDataWithoutOwningIt) {
    // This event is never dispatched, so the checks below describe its state straight after
    // construction: no data, not stopped and no current target.
    EventCustom bare("bare");
    EXPECT_EQ(bare.getUserData(), nullptr);
    EXPECT_EQ(bare.getType(), Event::Type::Custom);
    EXPECT_FALSE(bare.isStopped());
    EXPECT_EQ(bare.getCurrentTarget(), nullptr);

    // A local is enough as payload because the callback has run by the time dispatchCustomEvent()
    // returns. The event passes on the bare address, so the sender has to keep the object alive
    // until then.
    int payload = 42;
    void* seen = nullptr;
    std::string seenName;
    _dispatcher->addCustomEventListener("score", [&](EventCustom* event) {
        seen = event->getUserData();
        seenName = event->getEventName();
    });
    _dispatcher->dispatchCustomEvent("score", &payload);
    EXPECT_EQ(seen, &payload);
    EXPECT_EQ(seenName, "score");
    EXPECT_EQ(payload, 42);
}

TEST_F(EventListeners, ACustomEventNamedAfterATouchIdDoesNotCallTouchListeners) {
    auto* listener = EventListenerTouchOneByOne::create();
    int began = 0;
    listener->onTouchBegan = [&began](Touch*, Event*) {
        ++began;
        return true;
    };
    _dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The name equals the listener ID that the first test expects of one-by-one listeners. A
    // custom listener's ID is its event name, so a lookup by ID text alone would find this touch
    // listener, whose callback expects a Touch that a custom event doesn't have.
    _dispatcher->dispatchCustomEvent("__ts_touch_one_by_one");
    EXPECT_EQ(began, 0);
}

TEST(Touch, FirstPositionHasZeroDeltaAndLaterOnesMoveThePreviousPoint) {
    Touch touch;
    // With no earlier point to compare with, the first call makes the previous point equal to the
    // current one, (10, 20), which gives a delta of zero.
    touch.setTouchInfo(3, 10, 20);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 10);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().y, 20);
    // The old current point (10, 20) becomes the previous one and (15, 18) the current one, while
    // the start point keeps the x of 10 from the first call.
    touch.setTouchInfo(3, 15, 18);
    EXPECT_FLOAT_EQ(touch.getLocationInView().x, 15);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 10);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().y, 20);
    EXPECT_FLOAT_EQ(touch.getStartLocationInView().x, 10);
}

} // namespace
} // namespace tessel
