// Conversions between armature transform values (BaseData x, y, skewX, skewY, scaleX, scaleY) and
// matrices. Angles are radians; skewX == -skewY is a plain rotation. Only those six values take part:
// zOrder, tweenRotate and colour are never touched.
#pragma once

#include "math/AffineTransform.h"
#include "math/Mat4.h"

namespace mosaic {

class BaseData;

class TransformHelp {
public:
    /// The values as an affine transform: (a, b) the image of the x axis, (c, d) that of the y axis,
    /// (tx, ty) the position. Trigonometry in double precision, stored as floats.
    static void nodeToMatrix(const BaseData& node, tessel::AffineTransform& outMatrix);
    /// The same into elements 0, 1, 4, 5, 12, 13 of a matrix that is otherwise the identity.
    static void nodeToMatrix(const BaseData& node, tessel::Mat4& outMatrix);

    /// The values of a matrix: skews from the images of the two axes, scales from their lengths.
    static void matrixToNode(const tessel::AffineTransform& matrix, BaseData& outNode);
    /// The same from elements 0, 1, 4, 5, 12, 13.
    static void matrixToNode(const tessel::Mat4& matrix, BaseData& outNode);

    /// Re-expresses node, given in the parent's outer space, relative to parentNode: the node's matrix
    /// followed by the inverse of the parent's. A parent with a scale of 0 has no inverse: the node
    /// then takes non-finite values.
    static void transformFromParent(BaseData& node, const BaseData& parentNode);

    /// Whether the matrix is a 2D affine transform: every element but 0, 1, 4, 5, 12 and 13 is the
    /// identity's.
    static bool isAffine2D(const tessel::Mat4& matrix);
    /// a * b (b applied first) for two 2D affine matrices, in 6 products where the 4 x 4 product takes 64;
    /// for finite values whose zero elements are +0 (as nodeToMatrix and the node transforms write them)
    /// the floats are the 4 x 4 product's, bit for bit. out may be a or b.
    static void concatAffine2D(const tessel::Mat4& a, const tessel::Mat4& b, tessel::Mat4* out);

    /// target += source for the six values.
    static void nodeConcat(BaseData& target, const BaseData& source);
    /// target -= source for the six values.
    static void nodeSub(BaseData& target, const BaseData& source);
};

} // namespace mosaic
