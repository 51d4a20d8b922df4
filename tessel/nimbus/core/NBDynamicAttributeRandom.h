// A dynamic value drawn afresh at every call, uniformly between a minimum and a maximum.
#pragma once

#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel {

class NBDynamicAttributeRandom : public NBDynamicAttribute {
public:
    /// Range [0, 0]. Owned by whoever made it (not autoreleased).
    NBDynamicAttributeRandom() : NBDynamicAttribute(Type::Random) {}

    /// min + (max - min) u with u in [0, 1) from one draw of the engine's Mersenne-Twister; x is not
    /// used. A minimum above the maximum inverts the range.
    float getValue(float x) override;
    void copyAttributesTo(NBDynamicAttribute* target) const override;
    NBDynamicAttributeRandom* clone() const override;

    void setMin(float min) { _min = min; }
    void setMax(float max) { _max = max; }
    float getMin() const { return _min; }
    float getMax() const { return _max; }

private:
    float _min = 0.0f;
    float _max = 0.0f;
};

} // namespace tessel
