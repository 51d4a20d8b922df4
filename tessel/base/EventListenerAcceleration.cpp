/*
 * Adapts the generic event callback to one that takes an acceleration sample: the base class holds
 * a lambda that unpacks the event and forwards its sample to the stored callback.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"

namespace tessel {

const EventListener::ListenerID EventListenerAcceleration::kListenerID = "__ts_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    auto listener = [this](Event* event) {
        // The cast is unchecked, so only EventAcceleration objects may be dispatched to this
        // listener.
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        _onAccelerationEvent(accelerationEvent->getAcceleration(), event);
    };
    if (!EventListener::init(Type::Acceleration, kListenerID, listener)) {
        return false;
    }
    _onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration*
EventListenerAcceleration::create(const std::function<void(Acceleration*, Event*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init(callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerAcceleration::checkAvailable() {
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    // Going through create gives the clone a lambda that captures the clone itself, not this
    // listener.
    return create(_onAccelerationEvent);
}

} // namespace tessel
