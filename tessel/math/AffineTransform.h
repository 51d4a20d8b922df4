// The 2D affine transform that nodes offer beside their 4 x 4 matrices, and its free functions.
// Conventions: radians, counter-clockwise, y up; Mat4 is column-major (math/MathBase.h).
#pragma once

#include "math/Rect.h"
#include "math/Vec2.h"

namespace tessel {

struct Mat4;

/// Maps (x, y) to (a x + c y + tx, b x + d y + ty): (a, b) is the image of the x axis, (c, d) that of
/// the y axis. A plain value.
struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    /// The identity.
    constexpr AffineTransform() = default;
    constexpr AffineTransform(float aa, float bb, float cc, float dd, float ttx, float tty)
        : a(aa), b(bb), c(cc), d(dd), tx(ttx), ty(tty) {}

    /// Exact comparison.
    constexpr bool operator==(const AffineTransform&) const = default;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

/// The point transformed by t; products and sums in double precision, rounded to float once.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);

/// The point (x, y, 0) transformed by the matrix as a point (w = 1); its x and y.
Vec2 pointApplyTransform(const Vec2& point, const Mat4& matrix);

/// The axis-aligned bounds of the rectangle's four corners transformed by t.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

/// The axis-aligned bounds of the rectangle's four corners, as (x, y, 0), transformed by the matrix.
Rect rectApplyTransform(const Rect& rect, const Mat4& matrix);

/// t with the translation (tx, ty) applied before it.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty);

/// t with a rotation by angleRadians (counter-clockwise) applied before it.
AffineTransform affineTransformRotate(const AffineTransform& t, float angleRadians);

/// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);

/// The inverse of t. A singular t is not detected: the result then holds infinities or NaNs.
AffineTransform affineTransformInvert(const AffineTransform& t);

/// The 2D part of the matrix: a, b, c, d, tx, ty = m[0], m[1], m[4], m[5], m[12], m[13]; the z row and
/// column are dropped.
void matrixToAffineTransform(const Mat4& matrix, AffineTransform* out);

} // namespace tessel
