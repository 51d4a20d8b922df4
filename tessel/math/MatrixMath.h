// Kernels on column-major 4 x 4 float arrays, shared by Mat4. SSE forms are used where the compiler
// offers SSE; the portable forms stay available so tests and benchmarks can compare the two.
#pragma once

#include <cstdint>
#include <cstring>

namespace tessel::MatrixMath {

/// out[i] = m[i] * s for the sixteen elements. out may be m.
void multiplyScalar(const float* m, float s, float* out);

/// The column-major product m1 m2: out[4c + r] = sum over k of m1[4k + r] m2[4c + k]. Both operands are
/// read in full before out is written, so out may be m1 or m2.
void multiply(const float* m1, const float* m2, float* out);

/// Rows 0 to 2 of the product m1 m2, one after the other: out12[4r + c] = sum over k of m1[4k + r]
/// m2[4c + k]. The fourth row is not computed: a skinning palette keeps three rows a bone. out12 must not
/// overlap m1 or m2.
void multiplyThreeRows(const float* m1, const float* m2, float* out12);

/// The matrix T R S of translation t3, unit quaternion (qx, qy, qz, qw) and scale s3: the rotation's
/// columns scaled, the translation in the last column. Each element is written once and none is read
/// back, so a destination whose line has left the cache costs stores only.
void translationRotationScale(const float* t3, float qx, float qy, float qz, float qw, const float* s3,
                              float* out);

/// translationRotationScale of a pose given as ten floats: translation (x, y, z), quaternion (x, y, z,
/// w), scale (x, y, z), as a bone's pose sample holds them.
void translationRotationScale(const float* pose10, float* out);

/// translationRotationScale of the pose into `local`, and `parent` times it into `world`, or a copy of it
/// for a null parent: the bits of the two calls (multiply for the product) in one pass that keeps the
/// local matrix in registers, where a read of it back from memory would wait on its sixteen stores.
/// `local` and `world` must not overlap each other, the pose or the parent.
void parentTimesTranslationRotationScale(const float* parent, const float* pose10, float* local,
                                         float* world);

/// The transpose of m. out may be m.
void transpose(const float* m, float* out);

/// The first three components of M (x, y, z, w).
void transformVec4To3(const float* m, float x, float y, float z, float w, float* out3);

/// M v for the four floats v. out4 may be v.
void transformVec4(const float* m, const float* v, float* out4);

/// The 3D cross product a x b. out may be a or b.
void cross(const float* a, const float* b, float* out3);

/// Whether m is a translation and a scale only: the elements off the diagonal of its first three columns
/// and the first three of its last row are zero (of either sign), and m[15] is one. Compares bits, with
/// no branch an element, for a visit that asks it of every node's parent.
inline bool isTranslationScale(const float* m) {
    // Element by element: one load each, where a copy of the whole matrix would go through the stack.
    const auto bits = [m](int i) {
        uint32_t value;
        std::memcpy(&value, m + i, sizeof(value));
        return value;
    };
    constexpr uint32_t kMagnitude = 0x7fffffffu;
    constexpr uint32_t kOne = 0x3f800000u;
    const uint32_t offDiagonal =
        (bits(1) | bits(2) | bits(3) | bits(4) | bits(6) | bits(7) | bits(8) | bits(9) | bits(11)) &
        kMagnitude;
    return offDiagonal == 0 && bits(15) == kOne;
}

/// True when multiply, multiplyThreeRows, transformVec4To3 and transformVec4 run on SSE in this build.
bool usesSimd();

/// Plain C++ forms of the SIMD kernels. They add in the same order (k = 0, 1, 2, 3), so on a build
/// without fused multiply-add both give the same bits.
void multiplyPortable(const float* m1, const float* m2, float* out);
void multiplyThreeRowsPortable(const float* m1, const float* m2, float* out12);
void transformVec4To3Portable(const float* m, float x, float y, float z, float w, float* out3);
void transformVec4Portable(const float* m, const float* v, float* out4);

} // namespace tessel::MatrixMath
