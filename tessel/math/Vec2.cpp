/*
 * Measures, normalises, compares and rotates 2D vectors, and intersects two infinite lines.
 */
#include "math/Vec2.h"

#include <cmath>

namespace tessel {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& other) const {
    return std::sqrt(distanceSquared(other));
}

void Vec2::normalize() {
    float n = x * x + y * y;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // Checked before the division, so a zero vector does not turn into NaN.
    if (n < kMathTinyLength) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
}

Vec2 Vec2::getNormalized() const {
    Vec2 v(*this);
    v.normalize();
    return v;
}

bool Vec2::equals(const Vec2& other) const {
    return std::fabs(x - other.x) < kPointEpsilon && std::fabs(y - other.y) < kPointEpsilon;
}

float Vec2::getAngle(const Vec2& other) const {
    const Vec2 a = getNormalized();
    const Vec2 b = other.getNormalized();
    // The cross product carries the sine and the sign, the dot product the cosine: (1, 0) to (0,
    // 1) gives pi / 2, the reverse -pi / 2.
    const float angle = std::atan2(a.cross(b), a.dot(b));
    if (std::fabs(angle) < kPointEpsilon) {
        return 0.0f;
    }
    return angle;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angleRadians) const {
    const float c = std::cos(angleRadians);
    const float s = std::sin(angleRadians);
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    return {pivot.x + dx * c - dy * s, pivot.y + dy * c + dx * s};
}

bool Vec2::isLineIntersect(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float* outS,
                           float* outT) {
    if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) {
        return false;
    }
    // Zero when the directions are parallel. For (0, 0)-(2, 0) and (1, -1)-(1, 1) it is 4, and
    // both parameters come out as 0.5, a hit at (1, 0). Parameters outside 0 to 1 are accepted, so
    // a caller testing segments must check the range.
    const float denom = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
    if (denom == 0.0f) {
        return false;
    }
    if (outS) {
        *outS = ((d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x)) / denom;
    }
    if (outT) {
        *outT = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / denom;
    }
    return true;
}

} // namespace tessel
