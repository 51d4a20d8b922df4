// Small skeleton records for the bone, skeleton, skin and attachment tests, and matrix comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "3d/NodeData.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace tessel::test {

/// A new node record (owned by whoever takes it: a parent's children or a NodeDatas list).
inline NodeData* makeNode(const std::string& id, const Mat4& transform,
                          std::vector<NodeData*> children = {}) {
    auto* node = new NodeData();
    node->id = id;
    node->transform = transform;
    node->children = std::move(children);
    return node;
}

inline Mat4 translation(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

/// A rotation about z by a right angle, counter-clockwise: x goes to y.
inline Quaternion quarterTurnZ() {
    return Quaternion(0.0f, 0.0f, 0.70710678f, 0.70710678f);
}

inline Mat4 translatedQuarterTurnZ(float x, float y, float z) {
    Mat4 m = translation(x, y, z);
    m.rotate(quarterTurnZ());
    return m;
}

/// Every element within `tolerance`.
inline ::testing::AssertionResult matricesNear(const Mat4& actual, const Mat4& expected,
                                               float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(actual.m[i] - expected.m[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vectorsNear(const Vec4& actual, const Vec4& expected,
                                              float tolerance = 1e-5f) {
    if (std::abs(actual.x - expected.x) > tolerance || std::abs(actual.y - expected.y) > tolerance ||
        std::abs(actual.z - expected.z) > tolerance || std::abs(actual.w - expected.w) > tolerance) {
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                             << ", " << actual.w << "), expected (" << expected.x << ", "
                                             << expected.y << ", " << expected.z << ", " << expected.w << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace tessel::test
