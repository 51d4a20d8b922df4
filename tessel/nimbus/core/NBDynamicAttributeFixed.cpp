/*
 * Holds one number and returns it for every x. make and clone allocate without throwing, so both
 * give null when memory runs out.
 */
#include "nimbus/core/NBDynamicAttributeFixed.h"

#include <new>

namespace tessel {

NBDynamicAttributeFixed* NBDynamicAttributeFixed::make(float value) {
    auto* fixed = new (std::nothrow) NBDynamicAttributeFixed();
    if (fixed) {
        fixed->_value = value;
    }
    return fixed;
}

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
    auto* copy = new (std::nothrow) NBDynamicAttributeFixed();
    // A failed allocation needs no check here: copyAttributesTo returns at once on a null target.
    copyAttributesTo(copy);
    return copy;
}

} // namespace tessel
