// An oriented plane with a signed side test: the faces of a camera's view volume.
#pragma once

#include "math/Vec3.h"

namespace tessel {

/// Where a point lies relative to a plane; the front is the side the normal points to.
enum class PointSide { InPlane = 0, FrontPlane = 1, BehindPlane = 2 };

/// A plain value: a point p lies on the plane when normal . p == dist.
struct Plane {
    Vec3 normal{0.0f, 0.0f, 1.0f};
    float dist = 0.0f;

    /// Normal (0, 0, 1), distance 0.
    constexpr Plane() = default;

    /// Stores the plane with the normal scaled to unit length and the distance scaled with it. A zero
    /// normal is a caller error.
    void initPlane(const Vec3& planeNormal, float planeDist);

    /// The side of the point: front when normal . p - dist is positive, behind when negative.
    PointSide getSide(const Vec3& point) const;
};

} // namespace tessel
