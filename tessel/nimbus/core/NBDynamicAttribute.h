// A number that may change with a parameter x (a technique's clock, a particle's age fraction): the base
// of the fixed, random, curved and oscillating values of the Nimbus components.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace tessel {

class NBDynamicAttribute : public Ref {
public:
    enum class Type : int32_t { Fixed = 0, Random = 1, Curved = 2, Oscillate = 3 };

    /// The value at x.
    virtual float getValue(float x) = 0;
    /// Copies this value's settings into `target` when it is of the same type; nothing otherwise.
    virtual void copyAttributesTo(NBDynamicAttribute* target) const = 0;
    /// A new value of the same kind with these settings. Not autoreleased: the caller owns it (one
    /// release deletes it).
    virtual NBDynamicAttribute* clone() const = 0;

    Type getType() const { return _type; }

protected:
    explicit NBDynamicAttribute(Type type) : _type(type) {}

private:
    Type _type;
};

/// Releases what `slot` owns and keeps `next` there instead (the value already held is kept as it is).
inline void replaceDynamicAttribute(NBDynamicAttribute** slot, NBDynamicAttribute* next) {
    if (*slot == next) {
        return;
    }
    if (*slot != nullptr) {
        (*slot)->release();
    }
    *slot = next;
}

/// An owned copy of the value, or null for none.
inline NBDynamicAttribute* cloneDynamicAttribute(const NBDynamicAttribute* attribute) {
    return attribute != nullptr ? attribute->clone() : nullptr;
}

} // namespace tessel
