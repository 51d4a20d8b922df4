// A touch listener that receives, per phase, every touch no one-by-one listener swallowed.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace tessel {

class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const ListenerID kListenerID; // "__ts_touch_all_at_once"

    /// A new autoreleased listener with no callbacks, or null.
    static EventListenerTouchAllAtOnce* create();

    /// Available once any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce();
    bool init();
};

} // namespace tessel
