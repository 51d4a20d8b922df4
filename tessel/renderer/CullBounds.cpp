/*
 * Turns a node's transform and size into world-space bounds.
 */
#include "renderer/CullBounds.h"

#include <algorithm>
#include <cmath>

#include "math/Mat4.h"
#include "math/Size.h"

namespace tessel {

CullBounds CullBounds::of(const Mat4& transform, const Size& size) {
    const float hx = size.width / 2.0f;
    const float hy = size.height / 2.0f;
    CullBounds bounds;
    bounds.centre = Vec3(hx, hy, 0.0f);
    transform.transformPoint(&bounds.centre);
    const float* m = transform.m;
    // Opposite corners mirror each other about the centre, so two stand for four: 4 x 2 turned by
    // 45 degrees gives 1.41 + 0.71 = 2.12.
    bounds.halfWidth = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    bounds.halfHeight = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    return bounds;
}

} // namespace tessel
