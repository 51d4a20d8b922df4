/*
 * Turns one generic keyboard event into a call to either the press or the release callback. Both
 * are public members read at call time, so they can be set after create, but at least one must be
 * set before registration.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

namespace tessel {

const EventListener::ListenerID EventListenerKeyboard::kListenerID = "__ts_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

bool EventListenerKeyboard::init() {
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // A missing callback drops its half: with only onKeyPressed set, a release does nothing.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::Keyboard, kListenerID, listener);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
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

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed != nullptr || onKeyReleased != nullptr;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    EventListenerKeyboard* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    // Only the callbacks are copied; the clone's lambda from init already reads the clone's own
    // members.
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace tessel
