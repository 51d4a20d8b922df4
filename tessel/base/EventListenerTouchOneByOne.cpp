/*
 * Creates, checks and clones the listener that follows single touches. Callbacks are set on the
 * object after create, and onTouchBegan must be among them before registration, since the
 * availability test looks at nothing else.
 */
#include "base/EventListenerTouchOneByOne.h"

#include <new>

namespace tessel {

const EventListener::ListenerID EventListenerTouchOneByOne::kListenerID = "__ts_touch_one_by_one";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    // The dispatcher calls the touch callbacks itself; the base callback stays empty.
    return EventListener::init(Type::TouchOneByOne, kListenerID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init()) {
        // Not yet handed to the autorelease pool, so it is deleted directly.
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Claiming happens through onTouchBegan, so the three later-phase callbacks alone do not make
    // a listener available.
    return onTouchBegan != nullptr;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    EventListenerTouchOneByOne* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

} // namespace tessel
