#include "math/MatrixMath.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TS_MATH_SSE 1
#else
#define TS_MATH_SSE 0
#endif

namespace tessel::MatrixMath {

void multiplyScalar(const float* m, float s, float* out) {
    for (int i = 0; i < 16; ++i) {
        out[i] = m[i] * s;
    }
}

void multiplyPortable(const float* m1, const float* m2, float* out) {
    // Into a temporary first: out may be one of the operands.
    float product[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            product[4 * c + r] = m1[r] * m2[4 * c] + m1[4 + r] * m2[4 * c + 1] + m1[8 + r] * m2[4 * c + 2] +
                                 m1[12 + r] * m2[4 * c + 3];
        }
    }
    std::memcpy(out, product, sizeof(product));
}

void multiplyThreeRowsPortable(const float* m1, const float* m2, float* out12) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            out12[4 * r + c] = m1[r] * m2[4 * c] + m1[4 + r] * m2[4 * c + 1] + m1[8 + r] * m2[4 * c + 2] +
                               m1[12 + r] * m2[4 * c + 3];
        }
    }
}

void transformVec4To3Portable(const float* m, float x, float y, float z, float w, float* out3) {
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    out3[0] = rx;
    out3[1] = ry;
    out3[2] = rz;
}

void transformVec4Portable(const float* m, const float* v, float* out4) {
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    const float w = v[3];
    out4[0] = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    out4[1] = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    out4[2] = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    out4[3] = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
}

#if TS_MATH_SSE

namespace {

// One column of the result: the columns of m1 weighted by the four elements of one column of m2, summed
// in the portable order.
inline __m128 combineColumns(__m128 c0, __m128 c1, __m128 c2, __m128 c3, const float* weights) {
    __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(weights[0]));
    sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(weights[1])));
    sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(weights[2])));
    return _mm_add_ps(sum, _mm_mul_ps(c3, _mm_set1_ps(weights[3])));
}

// Row R of a product: lane R of each column of m1 weighting the matching row of m2, summed in the
// portable order.
template <int R>
inline __m128 productRow(__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 k0, __m128 k1, __m128 k2,
                         __m128 k3) {
    constexpr int lane = _MM_SHUFFLE(R, R, R, R);
    __m128 sum = _mm_mul_ps(_mm_shuffle_ps(c0, c0, lane), k0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(c1, c1, lane), k1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(c2, c2, lane), k2));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(c3, c3, lane), k3));
}

// Lane k of w in all four lanes. The integer shuffle takes a source it leaves alone, so one load of a
// column feeds all four, where a float broadcast costs a load and a shuffle each.
template <int k> inline __m128 broadcastLane(__m128i w) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(w, _MM_SHUFFLE(k, k, k, k)));
}

// combineColumns with its weights in a register: the same products summed in the same order.
inline __m128 combineColumnsBy(__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128i weights) {
    __m128 sum = _mm_mul_ps(c0, broadcastLane<0>(weights));
    sum = _mm_add_ps(sum, _mm_mul_ps(c1, broadcastLane<1>(weights)));
    sum = _mm_add_ps(sum, _mm_mul_ps(c2, broadcastLane<2>(weights)));
    return _mm_add_ps(sum, _mm_mul_ps(c3, broadcastLane<3>(weights)));
}

} // namespace

void multiply(const float* m1, const float* m2, float* out) {
    // Unaligned loads: the arrays come from anywhere (file buffers, uniform blocks).
    const __m128 c0 = _mm_loadu_ps(m1);
    const __m128 c1 = _mm_loadu_ps(m1 + 4);
    const __m128 c2 = _mm_loadu_ps(m1 + 8);
    const __m128 c3 = _mm_loadu_ps(m1 + 12);
    // Both operands whole in registers before any store: out may be m1 or m2, and each column of the
    // result is stored as soon as it is summed.
    const auto* columns = reinterpret_cast<const __m128i*>(m2);
    const __m128i w0 = _mm_loadu_si128(columns);
    const __m128i w1 = _mm_loadu_si128(columns + 1);
    const __m128i w2 = _mm_loadu_si128(columns + 2);
    const __m128i w3 = _mm_loadu_si128(columns + 3);
    _mm_storeu_ps(out, combineColumnsBy(c0, c1, c2, c3, w0));
    _mm_storeu_ps(out + 4, combineColumnsBy(c0, c1, c2, c3, w1));
    _mm_storeu_ps(out + 8, combineColumnsBy(c0, c1, c2, c3, w2));
    _mm_storeu_ps(out + 12, combineColumnsBy(c0, c1, c2, c3, w3));
}

void multiplyThreeRows(const float* m1, const float* m2, float* out12) {
    // Row r of the product is the sum over k of m1[4k + r] times row k of m2: m2 turned into rows once,
    // each weight taken from a lane of m1's columns. Three rows, not four columns, are computed, with
    // the same products added in the same order as the portable form.
    const __m128 c0 = _mm_loadu_ps(m1);
    const __m128 c1 = _mm_loadu_ps(m1 + 4);
    const __m128 c2 = _mm_loadu_ps(m1 + 8);
    const __m128 c3 = _mm_loadu_ps(m1 + 12);
    __m128 k0 = _mm_loadu_ps(m2);
    __m128 k1 = _mm_loadu_ps(m2 + 4);
    __m128 k2 = _mm_loadu_ps(m2 + 8);
    __m128 k3 = _mm_loadu_ps(m2 + 12);
    _MM_TRANSPOSE4_PS(k0, k1, k2, k3);
    _mm_storeu_ps(out12, productRow<0>(c0, c1, c2, c3, k0, k1, k2, k3));
    _mm_storeu_ps(out12 + 4, productRow<1>(c0, c1, c2, c3, k0, k1, k2, k3));
    _mm_storeu_ps(out12 + 8, productRow<2>(c0, c1, c2, c3, k0, k1, k2, k3));
}

void transformVec4To3(const float* m, float x, float y, float z, float w, float* out3) {
    const float weights[4] = {x, y, z, w};
    // The fourth column is read as a whole vector even though only three lanes are kept.
    const __m128 r = combineColumns(_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8),
                                    _mm_loadu_ps(m + 12), weights);
    float result[4];
    _mm_storeu_ps(result, r);
    out3[0] = result[0];
    out3[1] = result[1];
    out3[2] = result[2];
}

void transformVec4(const float* m, const float* v, float* out4) {
    const __m128 r =
        combineColumns(_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12), v);
    _mm_storeu_ps(out4, r);
}

bool usesSimd() {
    return true;
}

#else

void multiply(const float* m1, const float* m2, float* out) {
    multiplyPortable(m1, m2, out);
}

void multiplyThreeRows(const float* m1, const float* m2, float* out12) {
    multiplyThreeRowsPortable(m1, m2, out12);
}

void transformVec4To3(const float* m, float x, float y, float z, float w, float* out3) {
    transformVec4To3Portable(m, x, y, z, w, out3);
}

void transformVec4(const float* m, const float* v, float* out4) {
    transformVec4Portable(m, v, out4);
}

bool usesSimd() {
    return false;
}

#endif

namespace {

// The rotation's columns, each scaled by its scale: column c, row r at out9[3c + r]. The one place these
// terms are written, so that every form of T R S gives the same bits.
inline void rotationScaleColumns(float qx, float qy, float qz, float qw, const float* s3, float* out9) {
    const float x2 = qx + qx;
    const float y2 = qy + qy;
    const float z2 = qz + qz;
    const float xx2 = qx * x2;
    const float yy2 = qy * y2;
    const float zz2 = qz * z2;
    const float xy2 = qx * y2;
    const float xz2 = qx * z2;
    const float yz2 = qy * z2;
    const float wx2 = qw * x2;
    const float wy2 = qw * y2;
    const float wz2 = qw * z2;
    out9[0] = (1.0f - yy2 - zz2) * s3[0];
    out9[1] = (xy2 + wz2) * s3[0];
    out9[2] = (xz2 - wy2) * s3[0];
    out9[3] = (xy2 - wz2) * s3[1];
    out9[4] = (1.0f - xx2 - zz2) * s3[1];
    out9[5] = (yz2 + wx2) * s3[1];
    out9[6] = (xz2 + wy2) * s3[2];
    out9[7] = (yz2 - wx2) * s3[2];
    out9[8] = (1.0f - xx2 - yy2) * s3[2];
}

// The body of both entries; the pose form lets a caller pass one pointer instead of copying its floats
// out into arguments.
inline void composeTranslationRotationScale(const float* t3, float qx, float qy, float qz, float qw,
                                            const float* s3, float* out) {
    float columns[9];
    rotationScaleColumns(qx, qy, qz, qw, s3, columns);
    for (int c = 0; c < 3; ++c) {
        out[4 * c] = columns[3 * c];
        out[4 * c + 1] = columns[3 * c + 1];
        out[4 * c + 2] = columns[3 * c + 2];
        out[4 * c + 3] = 0.0f;
    }
    out[12] = t3[0];
    out[13] = t3[1];
    out[14] = t3[2];
    out[15] = 1.0f;
}

} // namespace

void translationRotationScale(const float* t3, float qx, float qy, float qz, float qw, const float* s3,
                              float* out) {
    composeTranslationRotationScale(t3, qx, qy, qz, qw, s3, out);
}

void translationRotationScale(const float* pose10, float* out) {
    composeTranslationRotationScale(pose10, pose10[3], pose10[4], pose10[5], pose10[6], pose10 + 7, out);
}

#if TS_MATH_SSE

void parentTimesTranslationRotationScale(const float* parent, const float* pose10, float* local,
                                         float* world) {
    float rs[9];
    rotationScaleColumns(pose10[3], pose10[4], pose10[5], pose10[6], pose10 + 7, rs);
    const __m128 l0 = _mm_setr_ps(rs[0], rs[1], rs[2], 0.0f);
    const __m128 l1 = _mm_setr_ps(rs[3], rs[4], rs[5], 0.0f);
    const __m128 l2 = _mm_setr_ps(rs[6], rs[7], rs[8], 0.0f);
    const __m128 l3 = _mm_setr_ps(pose10[0], pose10[1], pose10[2], 1.0f);
    _mm_storeu_ps(local, l0);
    _mm_storeu_ps(local + 4, l1);
    _mm_storeu_ps(local + 8, l2);
    _mm_storeu_ps(local + 12, l3);
    if (parent == nullptr) {
        _mm_storeu_ps(world, l0);
        _mm_storeu_ps(world + 4, l1);
        _mm_storeu_ps(world + 8, l2);
        _mm_storeu_ps(world + 12, l3);
        return;
    }
    // multiply's sums, with the local columns taken from the registers.
    const __m128 c0 = _mm_loadu_ps(parent);
    const __m128 c1 = _mm_loadu_ps(parent + 4);
    const __m128 c2 = _mm_loadu_ps(parent + 8);
    const __m128 c3 = _mm_loadu_ps(parent + 12);
    _mm_storeu_ps(world, combineColumnsBy(c0, c1, c2, c3, _mm_castps_si128(l0)));
    _mm_storeu_ps(world + 4, combineColumnsBy(c0, c1, c2, c3, _mm_castps_si128(l1)));
    _mm_storeu_ps(world + 8, combineColumnsBy(c0, c1, c2, c3, _mm_castps_si128(l2)));
    _mm_storeu_ps(world + 12, combineColumnsBy(c0, c1, c2, c3, _mm_castps_si128(l3)));
}

#else

void parentTimesTranslationRotationScale(const float* parent, const float* pose10, float* local,
                                         float* world) {
    translationRotationScale(pose10, local);
    if (parent == nullptr) {
        std::memcpy(world, local, 16 * sizeof(float));
    } else {
        multiply(parent, local, world);
    }
}

#endif

void transpose(const float* m, float* out) {
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            t[4 * r + c] = m[4 * c + r];
        }
    }
    std::memcpy(out, t, sizeof(t));
}

void cross(const float* a, const float* b, float* out3) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out3[0] = x;
    out3[1] = y;
    out3[2] = z;
}

} // namespace tessel::MatrixMath
