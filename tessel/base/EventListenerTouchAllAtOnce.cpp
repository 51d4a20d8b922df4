/*
 * Creates, checks and clones the listener for whole groups of touches. It installs no base
 * callback; the four phase callbacks are public members to be filled in after create and before
 * registration.
 */
#include "base/EventListenerTouchAllAtOnce.h"

#include <new>

namespace tessel {

const EventListener::ListenerID EventListenerTouchAllAtOnce::kListenerID = "__ts_touch_all_at_once";

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
    // With a null base callback the base checkAvailable would fail, so this class's override does
    // not consult it.
    return EventListener::init(Type::TouchAllAtOnce, kListenerID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // One phase is enough: a listener with only onTouchesEnded set passes.
    return onTouchesBegan != nullptr || onTouchesMoved != nullptr || onTouchesEnded != nullptr ||
           onTouchesCancelled != nullptr;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    EventListenerTouchAllAtOnce* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

} // namespace tessel
