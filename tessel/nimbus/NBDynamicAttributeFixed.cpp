/*
 * A dynamic attribute that returns one stored value whatever argument getValue receives.
 */
#include "nimbus/NBDynamicAttributeFixed.h"

#include <new>

namespace tessel {

float NBDynamicAttributeFixed::getValue(float) {
    return _value;
}

void NBDynamicAttributeFixed::copyAttributesTo(NBDynamicAttribute* target) const {
    if (target == nullptr || target->getType() != getType()) {
        return;
    }
    static_cast<NBDynamicAttributeFixed*>(target)->_value = _value;
}

NBDynamicAttributeFixed* NBDynamicAttributeFixed::clone() const {
    // A failed allocation gives null here; copyAttributesTo ignores a null target, so clone
    // returns null.
    auto* copy = new (std::nothrow) NBDynamicAttributeFixed();
    copyAttributesTo(copy);
    return copy;
}

} // namespace tessel
