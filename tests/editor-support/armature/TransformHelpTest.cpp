// Armature transform values to matrices and back, and frames re-expressed against their parent's.
#include "editor-support/armature/TransformHelp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor-support/armature/BaseData.h"
#include "math/AffineTransform.h"

namespace mosaic {
namespace {

// The six values that take part, as a plain value (data objects are reference counted).
struct Values {
    float x, y, skewX, skewY, scaleX, scaleY;
};

Values values(float x, float y, float skewX, float skewY, float scaleX, float scaleY) {
    return {x, y, skewX, skewY, scaleX, scaleY};
}

// A data object holding the values; lives until the end of the full expression using it.
struct Node : BaseData {
    explicit Node(const Values& v) {
        x = v.x;
        y = v.y;
        skewX = v.skewX;
        skewY = v.skewY;
        scaleX = v.scaleX;
        scaleY = v.scaleY;
    }
};

void expectValues(const BaseData& actual, const Values& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.skewX, expected.skewX, tolerance);
    EXPECT_NEAR(actual.skewY, expected.skewY, tolerance);
    EXPECT_NEAR(actual.scaleX, expected.scaleX, tolerance);
    EXPECT_NEAR(actual.scaleY, expected.scaleY, tolerance);
}

TEST(TransformHelp, ARotationGivesTheRotationMatrix) {
    const Node node(values(5, 6, 0.3f, -0.3f, 2, 1));
    tessel::AffineTransform m;
    TransformHelp::nodeToMatrix(node, m);
    EXPECT_FLOAT_EQ(m.a, float(2 * std::cos(0.3)));
    EXPECT_FLOAT_EQ(m.b, float(-2 * std::sin(0.3)));
    EXPECT_FLOAT_EQ(m.c, float(std::sin(0.3)));
    EXPECT_FLOAT_EQ(m.d, float(std::cos(0.3)));
    EXPECT_FLOAT_EQ(m.tx, 5.0f);
    EXPECT_FLOAT_EQ(m.ty, 6.0f);
}

TEST(TransformHelp, ValuesSurviveTheRoundTripThroughEitherMatrix) {
    const Values rows[] = {
        values(5, 6, 0.3f, -0.3f, 2, 1),       // a rotation
        values(-3, 4, 0.5f, 0.2f, 1, 1.5f),    // a skew: the second branch
        values(0, 0, 0, 0, 1, 1),              // the identity
        values(10, -20, 2.0f, -2.0f, 0.5f, 3), // a rotation past a quarter turn
    };
    for (const Values& row : rows) {
        SCOPED_TRACE(::testing::Message() << "skews " << row.skewX << ", " << row.skewY);
        tessel::AffineTransform affine;
        TransformHelp::nodeToMatrix(Node(row), affine);
        BaseData fromAffine;
        TransformHelp::matrixToNode(affine, fromAffine);
        expectValues(fromAffine, row);

        tessel::Mat4 matrix;
        matrix.m[10] = 7; // overwritten: the matrix is the identity outside the 2D elements
        TransformHelp::nodeToMatrix(Node(row), matrix);
        EXPECT_FLOAT_EQ(matrix.m[10], 1.0f);
        EXPECT_FLOAT_EQ(matrix.m[0], affine.a);
        EXPECT_FLOAT_EQ(matrix.m[13], affine.ty);
        BaseData fromMatrix;
        TransformHelp::matrixToNode(matrix, fromMatrix);
        expectValues(fromMatrix, row);
    }
}

TEST(TransformHelp, AFrameIsReExpressedAgainstItsParent) {
    // Equal to its parent: nothing left relative to it.
    Node same(values(5, 6, 0.3f, -0.3f, 2, 1));
    TransformHelp::transformFromParent(same, Node(values(5, 6, 0.3f, -0.3f, 2, 1)));
    expectValues(same, values(0, 0, 0, 0, 1, 1));

    // A parent turned a quarter and moved: the child's outer position comes back in the parent's axes.
    const float quarter = 1.5707964f;
    Node child(values(10, 20, quarter, -quarter, 1, 1));
    TransformHelp::transformFromParent(child, Node(values(10, 10, quarter, -quarter, 1, 1)));
    // The parent's x axis points down the outer y: the child 10 above it sits at -10 on that axis.
    expectValues(child, values(-10, 0, 0, 0, 1, 1), 1e-4f);

    // Scaled parent: positions and scales shrink by its scale.
    Node scaled(values(4, 8, 0, 0, 2, 2));
    TransformHelp::transformFromParent(scaled, Node(values(0, 0, 0, 0, 2, 4)));
    expectValues(scaled, values(2, 2, 0, 0, 1, 0.5f));
}

TEST(TransformHelp, ConcatAndSubTouchOnlyTheSixValues) {
    Node target(values(1, 2, 0.1f, 0.2f, 1, 1));
    target.zOrder = 3;
    target.tweenRotate = 1;
    target.a = 50;
    const Node source(values(10, 20, 0.5f, 0.5f, 2, 3));
    TransformHelp::nodeConcat(target, source);
    expectValues(target, values(11, 22, 0.6f, 0.7f, 3, 4));
    TransformHelp::nodeSub(target, source);
    expectValues(target, values(1, 2, 0.1f, 0.2f, 1, 1));
    EXPECT_EQ(target.zOrder, 3);
    EXPECT_FLOAT_EQ(target.tweenRotate, 1.0f);
    EXPECT_EQ(target.a, 50);
}

TEST(TransformHelp, TheAffineProductIsTheFourByFourProductBitForBit) {
    struct Row {
        const char* name;
        Values left, right;
    };
    constexpr float kTurn = 0.7f;
    constexpr float kHalfTurn = 3.14159265f;
    for (const Row& row : {
             Row{"identities", values(0, 0, 0, 0, 1, 1), values(0, 0, 0, 0, 1, 1)},
             Row{"moved", values(12.5f, -3, 0, 0, 1, 1), values(-4, 7.25f, 0, 0, 1, 1)},
             Row{"rotated", values(3, 4, kTurn, -kTurn, 1, 1), values(10, 0, -1.2f, 1.2f, 1, 1)},
             Row{"scaled", values(1, 2, 0, 0, 2.5f, 0.3f), values(-8, 5, 0, 0, 0.75f, 3)},
             Row{"skewed", values(-6, 9, 0.4f, 0.1f, 1.5f, 1), values(2, -2, -0.3f, 0.9f, 1, 0.5f)},
             Row{"flipped", values(5, 5, kTurn, -kTurn, -1, 1), values(1, 3, 0.2f, -0.2f, 1, -1)},
             Row{"collapsed and half turned", values(0, 0, kHalfTurn, -kHalfTurn, 0, 2),
                 values(-0.0f, 1, 0, 0, -1, 0)},
             Row{"far out", values(3.0e4f, -2.0e4f, 2.0f, -2.0f, 40, 40),
                 values(1e-3f, 7e3f, 0.01f, 0.5f, 1e-2f, 9)},
         }) {
        SCOPED_TRACE(row.name);
        tessel::Mat4 left;
        tessel::Mat4 right;
        TransformHelp::nodeToMatrix(Node(row.left), left);
        TransformHelp::nodeToMatrix(Node(row.right), right);
        ASSERT_TRUE(TransformHelp::isAffine2D(left));
        ASSERT_TRUE(TransformHelp::isAffine2D(right));
        const tessel::Mat4 full = left * right;
        tessel::Mat4 affine;
        TransformHelp::concatAffine2D(left, right, &affine);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(std::memcmp(&affine.m[i], &full.m[i], sizeof(float)), 0)
                << "element " << i << ": " << affine.m[i] << " against " << full.m[i];
        }
        // Into one of its own operands, as a skin's cached transform is.
        tessel::Mat4 inPlace = right;
        TransformHelp::concatAffine2D(left, inPlace, &inPlace);
        EXPECT_EQ(std::memcmp(inPlace.m, full.m, sizeof full.m), 0);
    }
}

TEST(TransformHelp, OnlyMatricesWithoutDepthOrPerspectiveAreAffine) {
    struct Row {
        const char* name;
        int element;
        float value;
        bool affine;
    };
    for (const Row& row : {Row{"the 2D turn and scale", 1, 0.5f, true}, Row{"a 2D move", 13, -4, true},
                           Row{"a depth", 14, 3, false}, Row{"a turn out of the plane", 2, 0.5f, false},
                           Row{"a depth scale", 10, 2, false}, Row{"a perspective", 11, -1, false},
                           Row{"a homogeneous scale", 15, 2, false}, Row{"z into x", 8, 0.25f, false}}) {
        SCOPED_TRACE(row.name);
        tessel::Mat4 matrix;
        matrix.m[row.element] = row.value;
        EXPECT_EQ(TransformHelp::isAffine2D(matrix), row.affine);
    }
}

} // namespace
} // namespace mosaic
