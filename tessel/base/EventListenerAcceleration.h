// Receives accelerometer samples.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace tessel {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const ListenerID kListenerID; // "__ts_acceleration"

    /// A new autoreleased listener calling the callback with each sample, or null. The callback must
    /// not be empty: it is called without a test.
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    /// Always available.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration();
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

private:
    std::function<void(Acceleration*, Event*)> _onAccelerationEvent;
};

} // namespace tessel
