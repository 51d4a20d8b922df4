// The comparison modes of the observers that test a value against a threshold, and the near-equality
// their "equals" mode uses on reals.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessel {

/// The script words "less_than", "equals" and "greater_than", at the values stored scripts rely on.
enum class NBComparison : int32_t { LessThan = 0, Equals = 1, GreaterThan = 2 };

/// True when a and b differ by at most 1 % of the larger magnitude. The bound is the float 0.01 widened
/// to double, as effects were tuned with it.
inline bool nbAlmostEquals(double a, double b) {
    return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * static_cast<double>(0.01f);
}

/// `value` against `threshold` by `mode`: strict for less and greater, near-equal for equals.
inline bool nbCompareReal(NBComparison mode, double value, double threshold) {
    switch (mode) {
    case NBComparison::LessThan:
        return value < threshold;
    case NBComparison::GreaterThan:
        return value > threshold;
    case NBComparison::Equals:
        return nbAlmostEquals(value, threshold);
    }
    return false;
}

} // namespace tessel
