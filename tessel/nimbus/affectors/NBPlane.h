// A plane as a normal and an offset, neither normalised: a distance is in units of the normal's length.
#pragma once

#include "math/Vec3.h"

namespace tessel {

struct NBPlane {
    Vec3 normal;
    float d = 0.0f;

    void defineFromNormalAndPoint(const Vec3& planeNormal, const Vec3& point) {
        normal = planeNormal;
        d = -planeNormal.dot(point);
    }
    float getDistance(const Vec3& point) const { return normal.dot(point) + d; }
};

} // namespace tessel
