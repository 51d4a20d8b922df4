// Draw nodes on the headless surface: filled polygons and their fading outlines read back as pixels,
// the vertex counts and the growth of the triangle buffer, clearing, the degenerate polygons callers can
// pass, and the immediate outlines drawn outside the render queue.
#include "2d/DrawNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/DrawPrimitives.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Passed with a border width of 0 the border colour has no effect, so the tests that want only a
// fill pair that width with the clear colour below.
constexpr ColorRGBAF kOpaqueRed{1, 0, 0, 1};
constexpr ColorRGBAF kOpaqueGreen{0, 1, 0, 1};
constexpr ColorRGBAF kClearColour{0, 0, 0, 0};

// Corners run counter-clockwise from the bottom left, so the edges come in the order bottom,
// right, top, left. The immediate outline test relies on the left edge being the closing one.
std::vector<Vec2> square(float left, float bottom, float side) {
    return {{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}};
}

// A pixel value holds red in its highest byte and alpha in its lowest, so the mask leaves alpha
// alone.
uint8_t alphaAt(int x, int y) {
    return uint8_t(pixelAt(x, y) & 0xFF);
}

class DrawNodeTest : public SpriteSceneTest {
protected:
    // Records a failure and returns null instead of asserting, since ASSERT macros only work in
    // functions returning void; each test asserts the result itself before using it.
    DrawNode* addDrawNode() {
        DrawNode* node = DrawNode::create();
        EXPECT_NE(node, nullptr);
        if (node != nullptr) {
            scene()->addChild(node);
        }
        return node;
    }
};

TEST_F(DrawNodeTest, AFilledPolygonCoversItsInsideAndLeavesTheOutsideUntouched) {
    DrawNode* node = addDrawNode();
    ASSERT_NE(node, nullptr);
    // A convex pentagon.
    const std::vector<Vec2> points = {{10, 10}, {40, 10}, {50, 30}, {25, 50}, {5, 30}};
    node->drawPolygon(points.data(), int(points.size()), kOpaqueRed, 0, kClearColour);
    // Five corners make a fan of 5 - 2 = 3 triangles with 3 vertices each; the border width of 0
    // adds none.
    EXPECT_EQ(node->getTriangleVertexCount(), 9);
    EXPECT_EQ(renderScene(), 1u);
    for (auto [x, y] : {std::pair{25, 25}, {11, 11}, {39, 11}, {48, 30}, {25, 48}, {6, 30}}) {
        EXPECT_EQ(pixelAt(x, y), kRed) << x << ", " << y;
    }
    // The probe at 45, 12 is inside the pentagon's bounding box but beyond its slanted right side,
    // which is at x = 41.25 at the pixel's centre height of 12.5.
    for (auto [x, y] : {std::pair{5, 5}, {45, 12}, {55, 30}, {35, 50}, {3, 30}, {60, 60}}) {
        EXPECT_EQ(pixelAt(x, y), kClear) << x << ", " << y;
    }
}

TEST_F(DrawNodeTest, AnOutlineInTheBorderColourStraddlesTheEdgeAndFadesAtItsOuterRim) {
    DrawNode* node = addDrawNode();
    ASSERT_NE(node, nullptr);
    const std::vector<Vec2> points = square(16, 16, 32);
    node->drawPolygon(points.data(), 4, kOpaqueRed, 4, kOpaqueGreen);
    renderScene();

    // Along the left edge (x = 16), halfway up: the border covers x 12 to 20.
    EXPECT_EQ(pixelAt(30, 32), kRed) << "the fill inside";
    EXPECT_EQ(pixelAt(15, 32), kGreen) << "on the edge";
    EXPECT_EQ(pixelAt(13, 32), kGreen) << "inside the rim";
    EXPECT_EQ(pixelAt(10, 32), kClear) << "outside the border";
    // The last pixel before the rim is half covered: dimmer than the middle of the border, not gone.
    const uint8_t rim = alphaAt(12, 32);
    // Half of 255 is about 128; the bounds 40 and 215 lie evenly around it and leave room for how
    // the fade is sampled.
    EXPECT_GT(rim, 40);
    EXPECT_LT(rim, 215);
    EXPECT_EQ(pixelAt(12, 32) >> 24, 0u) << "no red in the outer rim";
}

// For n corners the fill takes 3 * (n - 2) vertices and a visible border 6 for each edge, together
// 9 * n - 6. A square gives 6 + 24 = 30.
TEST_F(DrawNodeTest, CountsSixVerticesForAFilledSquareAndThirtyWithAVisibleBorder) {
    const struct {
        const char* name;
        float borderWidth;
        ColorRGBAF borderColor;
        int expected;
    } rows[] = {
        {"no border", 0, kOpaqueGreen, 6},
        {"opaque border of 1", 1, kOpaqueGreen, 30},
        {"transparent border", 1, ColorRGBAF(0, 1, 0, 0), 6},
        {"negative width", -2, kOpaqueGreen, 6},
    };
    const std::vector<Vec2> points = square(0, 0, 10);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new node for each row, because polygons add up within one node. It needs no scene, as
        // the vertices can be counted once drawPolygon returns.
        DrawNode* node = DrawNode::create();
        ASSERT_NE(node, nullptr);
        node->drawPolygon(points.data(), 4, kOpaqueRed, row.borderWidth, row.borderColor);
        EXPECT_EQ(node->getTriangleVertexCount(), row.expected);
    }
}

TEST_F(DrawNodeTest, TheTriangleBufferGrowsPast512AndTheGrownBufferIsDrawn) {
    DrawNode* node = addDrawNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    // 168 points on a circle: a fan of 166 triangles, 498 vertices.
    std::vector<Vec2> circle;
    for (int i = 0; i < 168; ++i) {
        const float angle = float(i) * 2.0f * 3.14159265f / 168.0f;
        circle.emplace_back(12 + 8 * std::cos(angle), 12 + 8 * std::sin(angle));
    }
    node->drawPolygon(circle.data(), int(circle.size()), kOpaqueRed, 0, kClearColour);
    EXPECT_EQ(node->getTriangleVertexCount(), 498);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    renderScene();

    // 30 more do not fit: the capacity grows by the larger of itself and what is needed.
    const std::vector<Vec2> box = square(40, 40, 16);
    // 498 + 30 = 528 exceeds 512, so the buffer grows by max(512, 30) = 512 to 1024. Blue tells
    // this square apart from the circle.
    node->drawPolygon(box.data(), 4, ColorRGBAF(0, 0, 1, 1), 1, kOpaqueGreen);
    EXPECT_EQ(node->getTriangleVertexCount(), 528);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);
    EXPECT_EQ(renderScene(), 1u);
    // The circle was stored before the growth, so red here shows that its vertices were carried
    // over.
    EXPECT_EQ(pixelAt(12, 12), kRed);
    EXPECT_EQ(pixelAt(48, 48), kBlue) << "geometry past the old capacity reaches GL";

    // More than doubles at once: grows by what is needed.
    std::vector<Vec2> big;
    for (int i = 0; i < 120; ++i) {
        const float angle = float(i) * 2.0f * 3.14159265f / 120.0f;
        big.emplace_back(50 + 4 * std::cos(angle), 10 + 4 * std::sin(angle));
    }
    node->drawPolygon(big.data(), int(big.size()), kOpaqueRed, 1, kOpaqueGreen);
    // The fill takes 3 * 118 = 354 vertices and the border 6 * 120 = 720, which is 1074 more and
    // 1602 in all.
    EXPECT_EQ(node->getTriangleVertexCount(), 528 + 9 * 120 - 6);
    // The larger of the 1024 held and the 1074 asked for is added, giving 2098. The whole request
    // counts, not just the 578 vertices that lacked room.
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024 + 9 * 120 - 6);
}

TEST_F(DrawNodeTest, ClearingLeavesNothingToQueueAndKeepsTheBuffer) {
    DrawNode* node = addDrawNode();
    ASSERT_NE(node, nullptr);
    const std::vector<Vec2> points = square(10, 10, 20);
    node->drawPolygon(points.data(), 4, kOpaqueRed, 0, kClearColour);
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 6u);

    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(renderScene(), 0u);
    EXPECT_EQ(pixelAt(20, 20), kClear);

    // Drawn again after the clear: the new geometry is uploaded.
    const std::vector<Vec2> other = square(40, 40, 10);
    node->drawPolygon(other.data(), 4, kOpaqueGreen, 0, kClearColour);
    EXPECT_EQ(renderScene(), 1u);
    // The second square is elsewhere and in another colour, so a stale upload would show up here
    // as red.
    EXPECT_EQ(pixelAt(20, 20), kClear);
    EXPECT_EQ(pixelAt(45, 45), kGreen);
}

TEST_F(DrawNodeTest, DegeneratePolygonsAddNothingOrACleanShapeAndNeverANaN) {
    const struct {
        const char* name;
        std::vector<Vec2> points;
        // Repeated neighbours and a closing copy of the first point do not count as corners: the
        // five-point squares give 9 * 4 - 6 = 30, not the 39 of five corners.
        int expectedVertices;
        bool logged;
    } rows[] = {
        {"no points", {}, 0, true},
        {"two points", {{10, 10}, {30, 30}}, 0, true},
        {"one point three times", {{10, 10}, {10, 10}, {10, 10}}, 0, true},
        {"a square with a repeated corner", {{10, 10}, {40, 10}, {40, 10}, {40, 40}, {10, 40}}, 30, false},
        {"a square closed on its first point", {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}}, 30, false},
        // Out and back along one line: two turns of 180 degrees.
        {"a spike", {{10, 30}, {50, 30}, {30, 30}}, 3 + 18, false},
    };
    constexpr float kBorder = 2.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        DrawNode* node = DrawNode::create();
        ASSERT_NE(node, nullptr);
        // For the empty row data() may be null, yet with a count of 0 the expected message is the
        // one about distinct points, not the one about a null array.
        node->drawPolygon(row.points.data(), int(row.points.size()), kOpaqueRed, kBorder, kOpaqueGreen);
        EXPECT_EQ(node->getTriangleVertexCount(), row.expectedVertices);
        EXPECT_EQ(log.sawLineContaining("drawnode: drawPolygon needs 3 distinct points"), row.logged);
        for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
            const ColoredVertex2D& v = node->getTriangleVertices()[i];
            ASSERT_TRUE(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y)) << "vertex " << i;
            ASSERT_TRUE(std::isfinite(v.texCoords.x) && std::isfinite(v.texCoords.y)) << "vertex " << i;
            // Every outline vertex lies within the miter limit (10 border widths) of the shape.
            EXPECT_GT(v.vertices.x, 10 - 10 * kBorder - 0.01f);
            // 10 and 50 are the smallest and largest x in the table, so with a border of 2 every
            // row must stay between -10.01 and 70.01. The spike tests this hardest, as an
            // unlimited miter grows without bound towards a 180 degree turn.
            EXPECT_LT(v.vertices.x, 50 + 10 * kBorder + 0.01f);
        }
    }

    LogCapture log;
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    node->drawPolygon(nullptr, 4, kOpaqueRed, 0, kClearColour);
    EXPECT_TRUE(log.sawLineContaining("drawnode: drawPolygon of 4 points from a null array"));
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
}

TEST_F(DrawNodeTest, ASquareWithARepeatedCornerDrawsAsTheCleanSquare) {
    DrawNode* node = addDrawNode();
    ASSERT_NE(node, nullptr);
    const std::vector<Vec2> points = {{16, 16}, {48, 16}, {48, 16}, {48, 48}, {16, 48}, {16, 16}};
    node->drawPolygon(points.data(), int(points.size()), kOpaqueRed, 2, kOpaqueGreen);
    renderScene();
    EXPECT_EQ(pixelAt(32, 32), kRed);
    // This probe and the next sit on the edges before and after the repeated corner at 48, 16,
    // where a zero-length edge would do its damage.
    EXPECT_EQ(pixelAt(32, 16), kGreen);
    EXPECT_EQ(pixelAt(48, 32), kGreen);
    EXPECT_EQ(pixelAt(56, 56), kClear);
}

TEST_F(DrawNodeTest, AnImmediateOutlineLightsTheEdgesAndNotTheInside) {
    // Pixel centres: each edge lies on one row or column of pixels.
    const std::vector<Vec2> points = square(10.5f, 10.5f, 30);
    const struct {
        const char* name;
        bool closed;
        bool leftEdgeLit;
    } rows[] = {{"closed loop", true, true}, {"open strip", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The outline is drawn at once, without a scene render, so the test clears the surface
        // itself. Otherwise the left edge lit by the closed row would still show in the open one.
        glClear(GL_COLOR_BUFFER_BIT);
        renderer()->clearDrawStats();
        DrawPrimitives::drawPoly(points.data(), 4, row.closed);
        EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
        // Closing the loop adds a line but no fifth vertex, so both rows count 4.
        EXPECT_EQ(renderer()->getDrawnVertices(), 4u);
        EXPECT_EQ(pixelAt(25, 10), kWhite) << "bottom edge";
        EXPECT_EQ(pixelAt(40, 25), kWhite) << "right edge";
        EXPECT_EQ(pixelAt(25, 40), kWhite) << "top edge";
        // The points end at the top left, so the way back to the first is the left edge at x =
        // 10.5, the centre of pixel column 10.
        EXPECT_EQ(pixelAt(10, 25), row.leftEdgeLit ? kWhite : kClear) << "closing edge";
        EXPECT_EQ(pixelAt(25, 25), kClear) << "inside";
        EXPECT_EQ(pixelAt(5, 5), kClear) << "outside";
    }

    LogCapture log;
    DrawPrimitives::drawPoly(nullptr, 3, true);
    EXPECT_TRUE(log.sawLineContaining("drawprimitives: drawPoly of 3 points from a null array"));
    // Released and fetched again on the next outline.
    DrawPrimitives::free();
    glClear(GL_COLOR_BUFFER_BIT);
    DrawPrimitives::drawPoly(points.data(), 4, true);
    EXPECT_EQ(pixelAt(10, 25), kWhite);
    DrawPrimitives::free();
}

} // namespace
} // namespace tessel::test
