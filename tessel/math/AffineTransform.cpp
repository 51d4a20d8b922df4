/*
 * Applies, composes and inverts 2D affine maps. Rectangles pass through the point functions corner
 * by corner and come back as the upright bounds of the four results, so a rotated rectangle
 * usually grows. The composing functions return new values, and their operand order decides which
 * map acts first.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

#include "base/Macros.h"
#include "math/Mat4.h"

namespace tessel {

namespace {

// The bounds of four transformed corners, as a rectangle.
Rect boundsOf(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    // A rotation or a negative scale can make any corner the outermost one, so all four are
    // compared for each side.
    const float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    const float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    const float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    const float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    const double x = point.x;
    const double y = point.y;
    return {static_cast<float>(double(t.a) * x + double(t.c) * y + double(t.tx)),
            static_cast<float>(double(t.b) * x + double(t.d) * y + double(t.ty))};
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& matrix) {
    Vec3 p(point.x, point.y, 0.0f);
    matrix.transformPoint(&p);
    return {p.x, p.y};
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float minX = rect.getMinX();
    const float minY = rect.getMinY();
    const float maxX = rect.getMaxX();
    const float maxY = rect.getMaxY();
    return boundsOf(pointApplyAffineTransform({minX, minY}, t), pointApplyAffineTransform({maxX, minY}, t),
                    pointApplyAffineTransform({minX, maxY}, t), pointApplyAffineTransform({maxX, maxY}, t));
}

Rect rectApplyTransform(const Rect& rect, const Mat4& matrix) {
    const float minX = rect.getMinX();
    const float minY = rect.getMinY();
    const float maxX = rect.getMaxX();
    const float maxY = rect.getMaxY();
    return boundsOf(pointApplyTransform({minX, minY}, matrix), pointApplyTransform({maxX, minY}, matrix),
                    pointApplyTransform({minX, maxY}, matrix), pointApplyTransform({maxX, maxY}, matrix));
}

AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    // The offset passes through the linear part of t: with t.a = 2, t.tx = 5 and an offset of (3,
    // 0), the new tx is 5 + 2 * 3 = 11.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

AffineTransform affineTransformRotate(const AffineTransform& t, float angleRadians) {
    const float s = std::sin(angleRadians);
    const float c = std::cos(angleRadians);
    // The rotation acts before t and keeps the origin in place, so the translation is carried over
    // as it is.
    return {c * t.a + s * t.c, c * t.b + s * t.d, c * t.c - s * t.a, c * t.d - s * t.b, t.tx, t.ty};
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // A point meets t1 first, so t1's translation is mapped by t2 as well: tx = 3 followed by a
    // scale of 2 and a shift of 1 gives 7.
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
    // One over the determinant. The translation of the result undoes the old one after the inverse
    // linear part: a = d = 2 with tx = 6 gives g = 0.25, a = 0.5 and tx = 0.25 * (0 - 2 * 6) = -3.
    const float g = 1.0f / (t.a * t.d - t.b * t.c);
    return {
        g * t.d, -g * t.b, -g * t.c, g * t.a, g * (t.c * t.ty - t.d * t.tx), g * (t.b * t.tx - t.a * t.ty)};
}

void matrixToAffineTransform(const Mat4& matrix, AffineTransform* out) {
    TS_ASSERT(out != nullptr, "matrixToAffineTransform: null destination");
    const float* m = matrix.m;
    out->a = m[0];
    out->b = m[1];
    out->c = m[4];
    out->d = m[5];
    out->tx = m[12];
    out->ty = m[13];
}

} // namespace tessel
