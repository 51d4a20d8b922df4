// One accelerometer sample, in units of g along the device axes.
#pragma once

#include "base/Ref.h"

namespace tessel {

class Acceleration : public Ref {
public:
    double x = 0;
    double y = 0;
    double z = 0;
    /// Seconds, as the motion source stamps the sample.
    double timestamp = 0;

    Acceleration() = default;
    Acceleration(const Acceleration& other) : Ref() { assign(other); }
    Acceleration& operator=(const Acceleration& other) {
        assign(other);
        return *this;
    }

private:
    // Copies the sample only: the reference count and script ids belong to each object.
    void assign(const Acceleration& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
    }
};

} // namespace tessel
