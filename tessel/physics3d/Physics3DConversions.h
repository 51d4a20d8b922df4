// Conversions between the physics engine's vectors and rigid transforms and the scene's Vec3 and Mat4.
// Only the physics glue includes it: it pulls in the engine's math headers.
#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "math/Mat4.h"
#include "math/Vec3.h"

namespace tessel::physics3d {

inline Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline btVector3 toBtVector3(const Vec3& v) {
    return {v.x, v.y, v.z};
}

/// Row i of the basis is (m[i], m[4 + i], m[8 + i]); the origin is (m[12], m[13], m[14]). The fourth row
/// of `m` is dropped: a rigid transform has no projection.
inline btTransform toBtTransform(const Mat4& m) {
    const btMatrix3x3 basis(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    return btTransform(basis, btVector3(m.m[12], m.m[13], m.m[14]));
}

inline Mat4 toMat4(const btTransform& t) {
    Mat4 m;
    t.getOpenGLMatrix(m.m);
    return m;
}

} // namespace tessel::physics3d
