/*
 * Computes a periodic value from x with a sine, which the square type then adjusts near its zero
 * crossings. The settings are plain fields, read afresh at each getValue and copied one by one by
 * copyAttributesTo, on which clone relies.
 */
#include "nimbus/core/NBDynamicAttributeOscillate.h"

#include <cmath>
#include <new>
#include <numbers>

namespace tessel {

namespace {

/// Within this of zero the square wave snaps to -1 or +1.
constexpr double kSquareEdge = 0.00001;

} // namespace

float NBDynamicAttributeOscillate::getValue(float x) {
    // Each factor is widened to double before multiplying, so a large x loses less of its position
    // within the period.
    const double s = std::sin(double(_phase) + 2.0 * std::numbers::pi * double(_frequency) * double(x));
    switch (_oscillationType) {
    case OscillationType::Sine:
        return static_cast<float>(_base + _amplitude * s);
    case OscillationType::Square: {
        const double edge = std::fabs(s) < kSquareEdge ? (s > 0.0 ? 1.0 : -1.0) : s;
        return static_cast<float>(_base + _amplitude * edge);
    }
    }
    // Reached only when the stored type is neither enumerator, such as one cast from another
    // integer.
    return 0.0f;
}

void NBDynamicAttributeOscillate::copyAttributesTo(NBDynamicAttribute* target) const {
    if (target == nullptr || target->getType() != getType()) {
        return;
    }
    auto* oscillate = static_cast<NBDynamicAttributeOscillate*>(target);
    oscillate->_oscillationType = _oscillationType;
    oscillate->_frequency = _frequency;
    oscillate->_phase = _phase;
    oscillate->_base = _base;
    oscillate->_amplitude = _amplitude;
}

NBDynamicAttributeOscillate* NBDynamicAttributeOscillate::clone() const {
    auto* copy = new (std::nothrow) NBDynamicAttributeOscillate();
    copyAttributesTo(copy);
    return copy;
}

} // namespace tessel
