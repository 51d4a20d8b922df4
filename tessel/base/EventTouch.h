// One phase (began, moved, ended, cancelled) of the touches the view reports in one call.
#pragma once

#include <vector>

#include "base/Event.h"

namespace tessel {

class Touch;

class EventTouch : public Event {
public:
    /// The most live touches the view keeps at once.
    static constexpr int kMaxTouches = 15;

    enum class EventCode : int {
        Began = 0,
        Moved = 1,
        Ended = 2,
        Cancelled = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    /// The touches of this phase, in the sender's order; not retained (the view owns them).
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::Began;
    std::vector<Touch*> _touches;
};

} // namespace tessel
