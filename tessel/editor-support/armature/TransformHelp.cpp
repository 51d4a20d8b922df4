/*
 * Turns skew, scale and position values into matrices and back. Both matrix types go through the
 * same two helpers, linearOf and valuesOf, so they yield the same floats. Re-expressing a node
 * relative to a parent makes the full round trip: values to matrices, a product with the inverse,
 * then values again. Adding and subtracting nodes skips matrices and works value by value.
 */
#include "editor-support/armature/TransformHelp.h"

#include <cmath>

#include "editor-support/armature/BaseData.h"

namespace mosaic {

namespace {
// pi/2 as the float the editor's conversion subtracts.
constexpr float kHalfPiFloat = 1.5707964f;

struct Linear {
    float a, b, c, d;
};

Linear linearOf(const BaseData& node) {
    const double scaleX = node.scaleX;
    const double scaleY = node.scaleY;
    // A plain rotation needs one sine and one cosine for both axes. As skewY is -skewX, sin(skewY)
    // is -s, hence the minus: scaleX 2 and skewX 0.5 give b = -(2 * sin 0.5), the same as 2 *
    // sin(-0.5) below.
    if (node.skewX == -node.skewY) {
        const double s = std::sin(double(node.skewX));
        const double c0 = std::cos(double(node.skewX));
        return {float(scaleX * c0), float(-(scaleX * s)), float(scaleY * s), float(scaleY * c0)};
    }
    return {float(scaleX * std::cos(double(node.skewY))), float(scaleX * std::sin(double(node.skewY))),
            float(scaleY * std::sin(double(node.skewX))), float(scaleY * std::cos(double(node.skewX)))};
}

// Lengths are never negative, so a mirrored node comes back as other values for the same matrix:
// scaleX -1 without skew returns as scaleX 1 with skewY pi.
void valuesOf(float a, float b, float c, float d, float tx, float ty, BaseData& out) {
    // The images of the unit y and x axes: (c, d) and (a, b).
    out.skewX = -(std::atan2(d, c) - kHalfPiFloat);
    out.skewY = std::atan2(b, a);
    out.scaleX = std::sqrt(a * a + b * b);
    out.scaleY = std::sqrt(c * c + d * d);
    out.x = tx;
    out.y = ty;
}
} // namespace

void TransformHelp::nodeToMatrix(const BaseData& node, tessel::AffineTransform& outMatrix) {
    const Linear l = linearOf(node);
    outMatrix = tessel::AffineTransform(l.a, l.b, l.c, l.d, node.x, node.y);
}

void TransformHelp::nodeToMatrix(const BaseData& node, tessel::Mat4& outMatrix) {
    outMatrix.setIdentity();
    const Linear l = linearOf(node);
    outMatrix.m[0] = l.a;
    outMatrix.m[1] = l.b;
    outMatrix.m[4] = l.c;
    outMatrix.m[5] = l.d;
    outMatrix.m[12] = node.x;
    outMatrix.m[13] = node.y;
}

void TransformHelp::matrixToNode(const tessel::AffineTransform& matrix, BaseData& outNode) {
    valuesOf(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, outNode);
}

void TransformHelp::matrixToNode(const tessel::Mat4& matrix, BaseData& outNode) {
    valuesOf(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], outNode);
}

bool TransformHelp::isAffine2D(const tessel::Mat4& matrix) {
    const float* m = matrix.m;
    // Compared exactly, without tolerance: a tiny deviation or a NaN in one of these elements
    // gives false.
    return m[2] == 0.0f && m[3] == 0.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
           m[10] == 1.0f && m[11] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}

void TransformHelp::concatAffine2D(const tessel::Mat4& a, const tessel::Mat4& b, tessel::Mat4* out) {
    const float* l = a.m;
    const float* r = b.m;
    // Summed in the 4 x 4 product's order; its terms against the zero rows only add +0, which turns
    // a -0 into +0 and leaves every other value alone: the "+ 0.0f" keeps that.
    const float m0 = (l[0] * r[0] + l[4] * r[1]) + 0.0f;
    const float m1 = (l[1] * r[0] + l[5] * r[1]) + 0.0f;
    const float m4 = (l[0] * r[4] + l[4] * r[5]) + 0.0f;
    const float m5 = (l[1] * r[4] + l[5] * r[5]) + 0.0f;
    // The position of b passes through a's linear part before a's own is added: a scaling by 2 at
    // x 10 and b at x 3 give 2 * 3 + 10 = 16.
    const float m12 = ((l[0] * r[12] + l[4] * r[13]) + 0.0f) + l[12];
    const float m13 = ((l[1] * r[12] + l[5] * r[13]) + 0.0f) + l[13];
    // Nothing is written before all six results sit in locals; that is what lets out be a or b.
    out->setIdentity();
    out->m[0] = m0;
    out->m[1] = m1;
    out->m[4] = m4;
    out->m[5] = m5;
    out->m[12] = m12;
    out->m[13] = m13;
}

void TransformHelp::transformFromParent(BaseData& node, const BaseData& parentNode) {
    tessel::AffineTransform nodeMatrix;
    tessel::AffineTransform parentMatrix;
    nodeToMatrix(node, nodeMatrix);
    nodeToMatrix(parentNode, parentMatrix);
    const tessel::AffineTransform relative =
        tessel::affineTransformConcat(nodeMatrix, tessel::affineTransformInvert(parentMatrix));
    // For an unrotated parent at x 100 with scale 2, a node at x 130 with scale 1 becomes x 15
    // with scale 0.5.
    matrixToNode(relative, node);
}

// Scales are added, not multiplied, so the neutral source scale is 0 and not 1.
void TransformHelp::nodeConcat(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelp::nodeSub(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace mosaic
