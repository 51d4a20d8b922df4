/*
 * Converts a point to a size and compares sizes with an absolute tolerance on each axis.
 */
#include "math/Size.h"

#include <cmath>

#include "math/Vec2.h"

namespace tessel {

Size::Size(const Vec2& point) : width(point.x), height(point.y) {}

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < kPointEpsilon && std::fabs(height - other.height) < kPointEpsilon;
}

} // namespace tessel
