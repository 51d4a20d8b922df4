#include "nimbus/NBDynamicAttributeEvaluator.h"

#include "nimbus/NBDynamicAttribute.h"

namespace tessel {

float NBDynamicAttributeEvaluator::calculate(NBDynamicAttribute* attribute, float x, float fallback) const {
    return attribute ? attribute->getValue(x) : fallback;
}

} // namespace tessel
