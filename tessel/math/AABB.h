// An axis-aligned box in model or world space: the culling volume of meshes and 3D sprites.
#pragma once

#include "math/Vec3.h"

namespace tessel {

struct Mat4;

/// A plain value. The empty box has min at +99999 and max at -99999 on every axis, so merging into it or
/// growing it by points gives the box of what was added (within plus or minus 99999).
struct AABB {
    static constexpr float kEmptyExtent = 99999.0f;

    Vec3 min{kEmptyExtent, kEmptyExtent, kEmptyExtent};
    Vec3 max{-kEmptyExtent, -kEmptyExtent, -kEmptyExtent};

    /// The empty box.
    constexpr AABB() = default;
    constexpr AABB(const Vec3& minCorner, const Vec3& maxCorner) : min(minCorner), max(maxCorner) {}

    void set(const Vec3& minCorner, const Vec3& maxCorner) {
        min = minCorner;
        max = maxCorner;
    }

    /// Makes the box empty.
    void reset();

    /// Whether the box is the empty box (as made by reset).
    bool isEmpty() const;

    /// Writes the eight corners: (min.x, max.y, max.z), (min.x, min.y, max.z), (max.x, min.y, max.z),
    /// (max.x, max.y, max.z), (max.x, max.y, min.z), (max.x, min.y, min.z), (min.x, min.y, min.z),
    /// (min.x, max.y, min.z).
    void getCorners(Vec3* outCorners) const;

    /// Whether the boxes overlap on all three axes; touching faces count.
    bool intersects(const AABB& other) const;

    /// Whether the point is inside, bounds included.
    bool containPoint(const Vec3& point) const;

    /// Grows this box to enclose the other.
    void merge(const AABB& other);

    /// Grows this box to enclose the points; nothing when count is 0 or less.
    void updateMinMax(const Vec3* points, int count);

    /// Replaces the box by the box of its eight corners transformed as points. An empty box becomes a
    /// box of the transformed extremes: transform only boxes that were filled.
    void transform(const Mat4& matrix);
};

} // namespace tessel
