/*
 * Wraps a callback for named events in the base class's generic one. The event name doubles as the
 * listener id, so one class serves any number of custom events.
 */
#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"

namespace tessel {

EventListenerCustom::EventListenerCustom() = default;

bool EventListenerCustom::init(const ListenerID& listenerID,
                               const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    auto listener = [this](Event* event) {
        if (_onCustomEvent) {
            _onCustomEvent(static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::Custom, listenerID, listener);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init(eventName, callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::checkAvailable() {
    // After init the base callback is the lambda and never empty, so the test of _onCustomEvent is
    // what turns down an empty callback.
    return EventListener::checkAvailable() && _onCustomEvent != nullptr;
}

EventListenerCustom* EventListenerCustom::clone() {
    // The id is the event name unchanged, so it can go straight back into create.
    return create(_listenerID, _onCustomEvent);
}

} // namespace tessel
