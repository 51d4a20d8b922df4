// Conventions and tolerances shared by every math type of the engine.
//
// Conventions, once for the whole math folder:
// - All types are plain values of 32-bit floats: no base class, no virtual functions, copied freely.
// - Mat4 stores sixteen floats in column-major order: m[0..3] is the first column, m[12], m[13], m[14]
//   hold the translation. Vectors are columns multiplied on the right (M v), so A * B applies B first.
// - Angles are in radians everywhere except Mat4::createPerspective, whose field of view is in degrees.
//   Positive angles turn counter-clockwise.
// - y points up (GL convention): the 2D origin is the bottom-left corner, a rotation by +pi/2 takes the
//   x axis onto the y axis.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

namespace tessel {

/// A vector this short (or shorter) is not normalised, a matrix whose determinant is this small in
/// magnitude is not inverted, and a scale axis this short has no rotation.
inline constexpr float kMathTinyLength = 2e-37f;

/// Quaternion lengths, axis lengths, the rotation trace and the perspective angle test use this.
inline constexpr float kMathEpsilon = 1e-6f;

/// Fuzzy equality of 2D points, sizes and rectangles, and the angle returned as 0 (2^-23).
inline constexpr float kPointEpsilon = FLT_EPSILON;

// Stored files and other implementations compare against these exact bit patterns.
static_assert(std::bit_cast<uint32_t>(kMathTinyLength) == 0x02881CEAu);
static_assert(std::bit_cast<uint32_t>(kMathEpsilon) == 0x358637BDu);
static_assert(kPointEpsilon == 1.1920929e-7f);

/// Degrees to radians and back, as float constants (the engine's angles in degrees use these).
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

/// An angle in degrees as radians, with the engine's float constant.
constexpr float degreesToRadians(float degrees) {
    return degrees * kDegreesToRadians;
}

/// An angle in radians as degrees, with the engine's float constant.
constexpr float radiansToDegrees(float radians) {
    return radians * kRadiansToDegrees;
}

} // namespace tessel
