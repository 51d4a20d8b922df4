/*
 * Scales a plane to a unit normal and classifies points by the sign of their distance from it.
 */
#include "math/Plane.h"

namespace tessel {

void Plane::initPlane(const Vec3& planeNormal, float planeDist) {
    const float length = planeNormal.length();
    normal = planeNormal / length;
    // Dividing both parts by the length keeps the plane where it was: normal (0, 0, 2) with 6
    // becomes (0, 0, 1) with 3.
    dist = planeDist / length;
}

PointSide Plane::getSide(const Vec3& point) const {
    const float side = normal.dot(point) - dist;
    if (side > 0.0f) {
        return PointSide::FrontPlane;
    }
    if (side < 0.0f) {
        return PointSide::BehindPlane;
    }
    return PointSide::InPlane;
}

} // namespace tessel
