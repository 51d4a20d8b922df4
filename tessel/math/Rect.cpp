/*
 * Compares, tests and joins rectangles through their min and max edges. Containment and
 * intersection count shared edges as inside.
 */
#include "math/Rect.h"

#include <algorithm>

namespace tessel {

bool Rect::equals(const Rect& other) const {
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& other) const {
    // Looks for a gap on either axis. The comparisons are strict, so touching edges leave no gap.
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || other.getMinY() > getMaxY() ||
             getMinY() > other.getMaxY());
}

Rect Rect::unionWithRect(const Rect& other) const {
    const float minX = std::min(getMinX(), other.getMinX());
    const float minY = std::min(getMinY(), other.getMinY());
    const float maxX = std::max(getMaxX(), other.getMaxX());
    const float maxY = std::max(getMaxY(), other.getMaxY());
    // Turns edges back into a size: (0, 0, 2, 2) with (3, 1, 1, 4) gives (0, 0, 4, 5).
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace tessel
