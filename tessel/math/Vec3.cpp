/*
 * Provides the 3D products, lengths and normalisation. The in-place cross passes itself as the
 * destination of the static one, and so depends on its tolerance of aliasing.
 */
#include "math/Vec3.h"

#include <cmath>

namespace tessel {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* out) {
    // Read everything first: out may alias a or b.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    out->set(cx, cy, cz);
}

void Vec3::cross(const Vec3& other) {
    cross(*this, other, this);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* out) {
    // The differences are computed as arguments before set writes, which is what lets out be a or
    // b; add works the same way.
    out->set(a.x - b.x, a.y - b.y, a.z - b.z);
}

void Vec3::add(const Vec3& a, const Vec3& b, Vec3* out) {
    out->set(a.x + b.x, a.y + b.y, a.z + b.z);
}

float Vec3::length() const {
    return std::sqrt(lengthSquared());
}

float Vec3::distance(const Vec3& other) const {
    return std::sqrt(distanceSquared(other));
}

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // Too short to give a dependable direction, and a zero length would divide by zero.
    if (n < kMathTinyLength) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const {
    Vec3 v(*this);
    v.normalize();
    return v;
}

} // namespace tessel
