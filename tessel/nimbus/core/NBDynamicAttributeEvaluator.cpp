/*
 * Reads a dynamic value through its virtual getValue, which is called only for a non-null
 * attribute.
 */
#include "nimbus/core/NBDynamicAttributeEvaluator.h"

#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel {

float NBDynamicAttributeEvaluator::calculate(NBDynamicAttribute* attribute, float x, float fallback) const {
    return attribute ? attribute->getValue(x) : fallback;
}

} // namespace tessel
