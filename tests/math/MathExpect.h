// Comparison helpers for the math suites: element-wise closeness with the failing element named.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace tessel::test {

constexpr float kPi = std::numbers::pi_v<float>;

// The index in the message is the flat position in m, and only the first element out of tolerance
// is reported. The bound is inclusive, so a tolerance of 0 asks for equal values.
inline ::testing::AssertionResult mat4Near(const Mat4& actual, const Mat4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // Negating the <= makes a NaN difference fail, since a comparison with NaN is false; a
        // plain > would let it pass. Two infinities of the same sign fail too, because their
        // difference is NaN.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "m[" << i << "] is " << actual.m[i] << ", expected "
                                                 << expected.m[i] << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// The tolerance bounds each component, not the distance: with 0.01, an error of 0.009 in all three
// passes although the points are about 0.0156 apart. A NaN makes its comparison false and so ends
// in the failure below.
inline ::testing::AssertionResult vec3Near(const Vec3& actual, const Vec3& expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
           << expected.y << ", " << expected.z << ") within " << tolerance;
}

inline ::testing::AssertionResult vec2Near(const Vec2& actual, const Vec2& expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected ("
                                         << expected.x << ", " << expected.y << ") within " << tolerance;
}

// Signs count here, so q against -q fails unless the components are within tolerance of zero.
inline ::testing::AssertionResult quaternionNear(const Quaternion& actual, const Quaternion& expected,
                                                 float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance && std::fabs(actual.w - expected.w) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << "), expected ("
           << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ") within "
           << tolerance;
}

/// The same rotation: q and -q are both accepted.
inline ::testing::AssertionResult sameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float tolerance) {
    // All four components change sign. Negating x, y and z alone would give the conjugate, which
    // turns the other way.
    const Quaternion negated(-expected.x, -expected.y, -expected.z, -expected.w);
    if (quaternionNear(actual, expected, tolerance) || quaternionNear(actual, negated, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    // Both signs have failed by now; comparing again yields a message that quotes the expected
    // value as the caller passed it.
    return quaternionNear(actual, expected, tolerance);
}

} // namespace tessel::test
