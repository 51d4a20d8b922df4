// Where a node lies for culling: the centre of its content box in world space and the half extents of
// the box's world-space bounds. They depend only on the node's transform and size, so a node keeps them
// until either changes and a moved camera only re-tests them.
#pragma once

#include "math/Vec3.h"

namespace tessel {

struct Mat4;
struct Size;

struct CullBounds {
    Vec3 centre;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

    /// The bounds of a node of `size` (points) under `transform`.
    static CullBounds of(const Mat4& transform, const Size& size);
};

} // namespace tessel
