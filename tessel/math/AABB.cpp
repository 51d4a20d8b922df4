/*
 * Works on boxes axis by axis with plain comparisons and no special case for the empty box: its
 * min lies above its max, so the first point or box merged in supplies both bounds. Transforming
 * chains the corner, reset and growth steps.
 */
#include "math/AABB.h"

#include <algorithm>

#include "math/Mat4.h"

namespace tessel {

void AABB::reset() {
    *this = AABB();
}

bool AABB::isEmpty() const {
    // Exact comparison with the default box; another inverted box, say min 1 and max 0, does not
    // count as empty.
    return min == AABB().min && max == AABB().max;
}

void AABB::getCorners(Vec3* outCorners) const {
    outCorners[0].set(min.x, max.y, max.z);
    outCorners[1].set(min.x, min.y, max.z);
    outCorners[2].set(max.x, min.y, max.z);
    outCorners[3].set(max.x, max.y, max.z);
    outCorners[4].set(max.x, max.y, min.z);
    outCorners[5].set(max.x, min.y, min.z);
    outCorners[6].set(min.x, min.y, min.z);
    outCorners[7].set(min.x, max.y, min.z);
}

bool AABB::intersects(const AABB& other) const {
    auto overlaps = [](float aMin, float aMax, float bMin, float bMax) {
        // Two ranges overlap when the start of either lies within the other: 0..2 and 2..5 meet
        // because bMin = 2 is not above aMax.
        return (aMin >= bMin && aMin <= bMax) || (bMin >= aMin && bMin <= aMax);
    };
    return overlaps(min.x, max.x, other.min.x, other.max.x) &&
           overlaps(min.y, max.y, other.min.y, other.max.y) &&
           overlaps(min.z, max.z, other.min.z, other.max.z);
}

bool AABB::containPoint(const Vec3& point) const {
    return !(point.x < min.x || point.y < min.y || point.z < min.z || point.x > max.x || point.y > max.y ||
             point.z > max.z);
}

void AABB::merge(const AABB& other) {
    min.set(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
    max.set(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
}

void AABB::updateMinMax(const Vec3* points, int count) {
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        min.set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max.set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
}

void AABB::transform(const Mat4& matrix) {
    Vec3 corners[8];
    getCorners(corners);
    for (Vec3& corner : corners) {
        matrix.transformPoint(&corner);
    }
    // The corners are copies, so the box can be emptied here; without this the old bounds would
    // stay in the result.
    reset();
    updateMinMax(corners, 8);
}

} // namespace tessel
