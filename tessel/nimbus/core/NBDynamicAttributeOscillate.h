// A dynamic value that oscillates with x: a sine wave, or its square-edged variant.
#pragma once

#include <cstdint>

#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel {

class NBDynamicAttributeOscillate : public NBDynamicAttribute {
public:
    enum class OscillationType : int32_t { Sine = 0, Square = 1 };

    /// A sine of frequency 1, phase 0, base 0 and amplitude 1. Owned by whoever made it (not autoreleased).
    NBDynamicAttributeOscillate() : NBDynamicAttribute(Type::Oscillate) {}

    /// With s = sin(phase + 2 pi frequency x) in double precision: Sine gives base + amplitude s. Square
    /// gives base + amplitude s', where s' is the sign of s (0 counting as negative) where |s| < 0.00001
    /// and s itself elsewhere. Any other type gives 0.
    float getValue(float x) override;
    void copyAttributesTo(NBDynamicAttribute* target) const override;
    NBDynamicAttributeOscillate* clone() const override;

    void setOscillationType(OscillationType type) { _oscillationType = type; }
    void setFrequency(float frequency) { _frequency = frequency; }
    void setPhase(float phase) { _phase = phase; }
    void setBase(float base) { _base = base; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    OscillationType getOscillationType() const { return _oscillationType; }
    float getFrequency() const { return _frequency; }
    float getPhase() const { return _phase; }
    float getBase() const { return _base; }
    float getAmplitude() const { return _amplitude; }

private:
    OscillationType _oscillationType = OscillationType::Sine;
    float _frequency = 1.0f;
    float _phase = 0.0f;
    float _base = 0.0f;
    float _amplitude = 1.0f;
};

} // namespace tessel
