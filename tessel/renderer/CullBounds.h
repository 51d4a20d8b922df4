// Where a node lies for culling: the centre of its content box in world space and the half extents of
// the box's world-space bounds. They depend only on the node's transform and size, so a node keeps them
// until either changes and a moved camera only re-tests them.
#pragma once

#include "math/Rect.h"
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
    /// The bounds of a world-space box given by its lowest and highest corner (the centre's z is the
    /// box's middle, which is the mean of a flat parallelogram's corners).
    static CullBounds ofBox(const Vec3& low, const Vec3& high) {
        CullBounds bounds;
        bounds.centre = Vec3((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f);
        bounds.halfWidth = (high.x - low.x) / 2.0f;
        bounds.halfHeight = (high.y - low.y) / 2.0f;
        return bounds;
    }

    /// Whether the bounds meet the rectangle in x and y, touching edges included (both in world space).
    bool meets(const Rect& rect) const {
        return centre.x + halfWidth >= rect.origin.x &&
               centre.x - halfWidth <= rect.origin.x + rect.size.width &&
               centre.y + halfHeight >= rect.origin.y &&
               centre.y - halfHeight <= rect.origin.y + rect.size.height;
    }
};

} // namespace tessel
