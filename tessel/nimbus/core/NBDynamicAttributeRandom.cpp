/*
 * Draws a new number from the engine's generator at each getValue, so two calls with the same x
 * usually differ.
 */
#include "nimbus/core/NBDynamicAttributeRandom.h"

#include <new>

#include "nimbus/core/NBRandom.h"

namespace tessel {

float NBDynamicAttributeRandom::getValue(float) {
    // The difference is taken in double: from -3e38 to 3e38 it is 6e38, which would overflow a
    // float.
    return static_cast<float>(_min + (static_cast<double>(_max) - _min) * nbEngineUnitRandom());
}

void NBDynamicAttributeRandom::copyAttributesTo(NBDynamicAttribute* target) const {
    if (target == nullptr || target->getType() != getType()) {
        return;
    }
    auto* random = static_cast<NBDynamicAttributeRandom*>(target);
    random->_min = _min;
    random->_max = _max;
}

NBDynamicAttributeRandom* NBDynamicAttributeRandom::clone() const {
    auto* copy = new (std::nothrow) NBDynamicAttributeRandom();
    copyAttributesTo(copy);
    return copy;
}

} // namespace tessel
