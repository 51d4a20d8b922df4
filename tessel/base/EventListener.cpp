#include "base/EventListener.h"

namespace tessel {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

// Pure, but defined: the custom listener's availability test is the base one plus its own callback.
bool EventListener::checkAvailable() {
    return _onEvent != nullptr;
}

} // namespace tessel
