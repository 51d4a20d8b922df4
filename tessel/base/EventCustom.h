// A named event carrying an untyped pointer: the engine's notifications and the game's own messages.
#pragma once

#include <string>

#include "base/Event.h"

namespace tessel {

class EventCustom : public Event {
public:
    /// The name is copied; it is the listener id the event is dispatched under.
    explicit EventCustom(const std::string& eventName);

    /// Set by the sender; the event never owns or frees it.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace tessel
