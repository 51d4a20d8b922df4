// Evaluates a dynamic value that may be missing, with the caller's fallback in its place.
#pragma once

namespace tessel {

class NBDynamicAttribute;

class NBDynamicAttributeEvaluator {
public:
    /// The attribute's value at x, or `fallback` when there is no attribute.
    float calculate(NBDynamicAttribute* attribute, float x, float fallback = 0.0f) const;
};

} // namespace tessel
