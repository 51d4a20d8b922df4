// An accelerometer sample travelling to the acceleration listeners.
#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace tessel {

class EventAcceleration : public Event {
public:
    /// Copies the sample whole (x, y, z, timestamp).
    explicit EventAcceleration(const Acceleration& acc);

    /// The event's own copy; listeners receive its address.
    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace tessel
