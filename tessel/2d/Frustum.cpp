#include "2d/Frustum.h"

#include "2d/Camera.h"
#include "math/Mat4.h"

namespace tessel {

bool Frustum::initFrustum(Camera* camera) {
    _initialized = true;
    createPlane(camera);
    return true;
}

void Frustum::createPlane(Camera* camera) {
    const Mat4& m = camera->getViewProjectionMatrix();
    // Row i of the column-major matrix is (m[i], m[4 + i], m[8 + i], m[12 + i]); a clip-space point is
    // inside when -w <= x, y, z <= w, which gives the planes row3 +- row0, row1, row2.
    auto row = [&m](int i, float* out) {
        out[0] = m.m[i];
        out[1] = m.m[4 + i];
        out[2] = m.m[8 + i];
        out[3] = m.m[12 + i];
    };
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        row(i, r[i]);
    }
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        const int axis = plane / 2;
        const float sign = (plane % 2 == 0) ? 1.0f : -1.0f;
        const float a = r[3][0] + sign * r[axis][0];
        const float b = r[3][1] + sign * r[axis][1];
        const float c = r[3][2] + sign * r[axis][2];
        const float d = r[3][3] + sign * r[axis][3];
        _planes[plane].initPlane(Vec3(-a, -b, -c), d);
    }
}

bool Frustum::isOutOfFrustum(const AABB& box) const {
    if (!_initialized) {
        return false;
    }
    const int planeCount = _clipZ ? kPlaneCount : kNear;
    for (int i = 0; i < planeCount; ++i) {
        const Vec3& normal = _planes[i].normal;
        // The corner farthest inside along the normal: when even it is in front, the whole box is.
        const Vec3 corner(normal.x < 0.0f ? box.max.x : box.min.x, normal.y < 0.0f ? box.max.y : box.min.y,
                          normal.z < 0.0f ? box.max.z : box.min.z);
        if (_planes[i].getSide(corner) == PointSide::FrontPlane) {
            return true;
        }
    }
    return false;
}

} // namespace tessel
