// A dynamic value that is the same for every x.
#pragma once

#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel {

class NBDynamicAttributeFixed : public NBDynamicAttribute {
public:
    /// Value 0. Owned by whoever made it (not autoreleased).
    NBDynamicAttributeFixed() : NBDynamicAttribute(Type::Fixed) {}
    /// A new owned value (not autoreleased) holding `value`; null when out of memory.
    static NBDynamicAttributeFixed* make(float value);

    /// The value, whatever x is.
    float getValue(float x) override;
    void copyAttributesTo(NBDynamicAttribute* target) const override;
    NBDynamicAttributeFixed* clone() const override;
    virtual void setValue(float value) { _value = value; }

private:
    float _value = 0.0f;
};

} // namespace tessel
