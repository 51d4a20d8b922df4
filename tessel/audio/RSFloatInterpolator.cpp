/*
 * Turns a normalised time into a value between two floats, with the curve picked by an integer
 * type. Times of 1 or more are clamped to the end value; times below 0 are not clamped.
 */
#include "audio/RSFloatInterpolator.h"

#include <cmath>

namespace Resonar {

RSFloatInterpolator::RSFloatInterpolator(int interpolationType, float startValue, float endValue)
    : _start(startValue), _end(endValue), _interpolationType(interpolationType) {}

float RSFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f) {
        return _end;
    }
    const float s = _start;
    const float e = _end;
    switch (_interpolationType) {
    case kLinear:
        return s + (e - s) * t;
    case kSCurve: {
        const double td = t;
        // From 0 to 1, t = 0.25 gives 0.0625 * 2.5 = 0.15625.
        return static_cast<float>(s + (e - s) * (td * td * (3.0 - 2.0 * td)));
    }
    case kExponential:
        // The 0.001 offset makes the rising curve start at 0 after 2^-10 (about 0.001) at t = 0.
        if (e > s) {
            if (t == 0.0f) {
                return s;
            }
            return s + (e - s) * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        // Falls fast, then levels out: from 1 to 0, t = 0.5 gives 1 - (1 - 0.03125) = 0.03125.
        return s + (e - s) * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

} // namespace Resonar
