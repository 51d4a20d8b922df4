// Receives the custom events of one name.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace tessel {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    /// A new autoreleased listener for the event name, or null. The dispatcher refuses it when the
    /// callback is empty.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom();
    bool init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback);

private:
    std::function<void(EventCustom*)> _onCustomEvent;
};

} // namespace tessel
