/*
 * Turns vectors with rotation matrices built from an axis and angle or from a quaternion. The
 * random spread takes two turns: a start vector spins about the direction to give an axis, then
 * the direction tilts about that axis.
 */
#include "nimbus/core/NBVectorUtil.h"

#include <numbers>

#include "math/Mat4.h"
#include "nimbus/core/NBRandom.h"

namespace tessel {

namespace {

/// Below this squared length the cross product with the x axis is taken as zero (v lies along x).
constexpr float kParallelSquaredLength = 1e-12f;

Vec3 rotateAbout(const Vec3& axis, float angleRadians, const Vec3& v) {
    Mat4 rotation;
    Mat4::createRotation(axis, angleRadians, &rotation);
    Vec3 result;
    rotation.transformVector(v, &result);
    return result;
}

} // namespace

Vec3 NBVectorUtil::perpendicular(const Vec3& v) {
    Vec3 p;
    Vec3::cross(v, Vec3::UNIT_X, &p);
    // For v = (5, 0, 0) the first product is zero and could not be normalised; the y axis then
    // gives (0, 0, 5), which becomes (0, 0, 1).
    if (p.lengthSquared() < kParallelSquaredLength) {
        Vec3::cross(v, Vec3::UNIT_Y, &p);
    }
    p.normalize();
    return p;
}

Vec3 NBVectorUtil::randomDeviant(const Vec3& direction, const Vec3& up, float angleRadians) {
    const Vec3 start = up == Vec3::ZERO ? perpendicular(direction) : up;
    const float spin = static_cast<float>(nbRandUnitRandom() * 2.0 * std::numbers::pi);
    const Vec3 axis = rotateAbout(direction, spin, start).getNormalized();
    return rotateAbout(axis, angleRadians, direction);
}

Vec3 NBVectorUtil::rotate(const Quaternion& q, const Vec3& v) {
    Mat4 rotation;
    Mat4::createRotation(q, &rotation);
    Vec3 result;
    rotation.transformVector(v, &result);
    return result;
}

} // namespace tessel
