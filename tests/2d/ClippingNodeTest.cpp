// Clipping nodes on the headless surface: a soft-edged disc sprite as stencil at alpha thresholds 1 and
// 0.5, inverted over a darkening layer, nesting, the GL stencil state put back, no children, no stencil,
// and nesting past the stencil bits.
#include "2d/ClippingNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "SpriteTestSupport.h"
#include "renderer/StencilLayerAllocator.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using Point = std::pair<int, int>;

// The clipped content is one flat colour, so a pixel is either this green or whatever was there
// before the clipping node drew.
constexpr ColorRGBA kOpaqueGreen{0, 255, 0, 255};

// The helpers build a stencil and hang a clipping node with it under a parent; each test then adds
// the content, renders the scene and reads single pixels. Stencils are given in scene units that
// match the surface's pixels one to one.
class ClippingNodeTest : public SpriteSceneTest {
protected:
    /// A 32 x 32 white disc: opaque within 8 texels of the centre, fading linearly to nothing at 16, so
    /// alpha is above one half within about 12 texels.
    Sprite* discSprite() {
        SheetImage image(32, 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The half texel moves the measurement to the texel's middle; the disc's centre at
                // 16 lies on the border between texels 15 and 16, so the disc is symmetric.
                const float r = std::hypot(float(x) + 0.5f - 16.0f, float(y) + 0.5f - 16.0f);
                // At r = 12 this gives (16 - 12) / 8 = 0.5, which is the edge that the one-half
                // threshold cuts at.
                const float alpha = r <= 8 ? 1.0f : (r >= 16 ? 0.0f : (16.0f - r) / 8.0f);
                // Alpha is the lowest byte and the colour stays white throughout, so only alpha
                // can tell the texels apart.
                image.at(x, y) = 0xFFFFFF00u | uint32_t(std::lround(alpha * 255));
            }
        }
        Texture2D* texture = loadSheetTexture(image, "disc.png");
        Sprite* sprite = texture != nullptr ? Sprite::createWithTexture(texture) : nullptr;
        EXPECT_NE(sprite, nullptr);
        if (sprite != nullptr) {
            sprite->setPositionXY(32, 32); // the quad covers 16 to 48 on both axes
        }
        return sprite;
    }

    // The polygon is filled with no border. Its red only shapes the stencil and must not turn up
    // in the picture, so red in a pixel expected clear means the stencil was drawn as colour.
    static DrawNode* rectStencil(float x, float y, float width, float height) {
        DrawNode* node = DrawNode::create();
        const Vec2 corners[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
        node->drawPolygon(corners, 4, ColorRGBAF(1, 0, 0, 1), 0, ColorRGBAF(0, 0, 0, 0));
        return node;
    }

    // The stencil may be null, which one of the tests uses. The parent's reference keeps the node
    // alive after the return.
    static ClippingNode* clipper(Node* stencil, Node* parent) {
        ClippingNode* node = ClippingNode::createWithStencil(stencil);
        EXPECT_NE(node, nullptr);
        parent->addChild(node);
        return node;
    }

    static void expectPixels(const std::vector<Point>& points, uint32_t colour) {
        for (auto [x, y] : points) {
            EXPECT_EQ(pixelAt(x, y), colour) << "at (" << x << ", " << y << ")";
        }
    }
};

TEST_F(ClippingNodeTest, TheAlphaThresholdDecidesWhichStencilTexelsCount) {
    const struct {
        const char* name;
        float threshold;
        // Pixel (18, 18) is about 19 from the disc's centre, so its alpha is 0: threshold 1 shows
        // it and one half hides it. Pixel (41, 32) is 9.5 away with alpha near 0.81 and passes
        // both, while (46, 32) at 14.5 has about 0.19 and passes only the first.
        std::vector<Point> shown;
        std::vector<Point> hidden;
    } rows[] = {
        // Threshold 1: the whole quad, its transparent corners included.
        {"threshold 1",
         1.0f,
         {{32, 32}, {18, 18}, {46, 32}, {46, 46}},
         {{12, 32}, {32, 52}, {4, 4}, {60, 60}}},
        // One half: only the texels whose alpha is above it, a disc of radius about 12.
        {"threshold 0.5", 0.5f, {{32, 32}, {41, 32}, {32, 23}}, {{46, 32}, {18, 18}, {46, 46}, {12, 32}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ClippingNode* node = clipper(discSprite(), scene());
        ASSERT_NE(node, nullptr);
        node->setAlphaThreshold(row.threshold);
        node->addChild(LayerColor::createWithColor(kOpaqueGreen));
        renderScene();
        expectPixels(row.shown, kGreen);
        expectPixels(row.hidden, kClear);
        // The row's node has to go, or its green would still be drawn beneath the next row's and
        // fill pixels that should be hidden.
        scene()->removeAllChildren();
    }
}

TEST_F(ClippingNodeTest, InvertedItDarkensEverythingButTheStencilQuad) {
    scene()->addChild(LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255)));
    ClippingNode* node = clipper(discSprite(), scene());
    ASSERT_NE(node, nullptr);
    // No threshold is set in this test, and the transparent corner (18, 18) still counts as
    // inside, so the default takes in the whole quad.
    node->setInverted(true);
    node->addChild(LayerColor::createWithColor(ColorRGBA(0, 0, 0, 128)));
    renderScene();
    for (Point p : std::vector<Point>{{32, 32}, {18, 18}, {47, 47}}) {
        // The shift drops the alpha byte, leaving only the colour to be compared.
        EXPECT_EQ(pixelAt(p.first, p.second) >> 8, 0xFFFFFFu) << "untouched inside at " << p.first;
    }
    for (Point p : std::vector<Point>{{4, 4}, {12, 32}, {32, 52}, {60, 60}}) {
        const uint32_t red = pixelAt(p.first, p.second) >> 24;
        // Black at alpha 128 over white leaves 255 * (1 - 128/255) = 127; the tolerance covers
        // rounding in the blend.
        EXPECT_NEAR(double(red), 127.0, 3.0) << "darkened outside at " << p.first << ", " << p.second;
    }
}

TEST_F(ClippingNodeTest, NestedNodesShowOnlyTheIntersectionOnIncreasingBits) {
    ClippingNode* outer = clipper(rectStencil(8, 8, 32, 32), scene());
    ASSERT_NE(outer, nullptr);
    // The outer square spans 8 to 40 and the inner one 24 to 56, so only 24 to 40 may show. The
    // clear points include (16, 16), which is in the outer square alone, and (48, 48), which is in
    // the inner alone.
    ClippingNode* inner = clipper(rectStencil(24, 24, 32, 32), outer);
    ASSERT_NE(inner, nullptr);
    inner->addChild(LayerColor::createWithColor(kOpaqueGreen));
    renderScene();
    expectPixels({{32, 32}, {25, 25}, {39, 39}}, kGreen);
    expectPixels({{16, 16}, {48, 48}, {32, 48}, {48, 32}, {4, 60}}, kClear);
    EXPECT_EQ(outer->getLayerMask(), 1u);
    // The inner mask is the outer node's bit 1 plus its own bit 2, so a fragment must pass both
    // stencils. Afterwards no layer may remain taken, or the next frame would start on a higher
    // bit.
    EXPECT_EQ(inner->getLayerMask(), 3u);
    EXPECT_EQ(StencilLayerAllocator::getCurrentLayer(), StencilLayerAllocator::kNoLayer);
}

TEST_F(ClippingNodeTest, TheStencilStateBeforeIsPutBackAndLaterNodesDrawUnclipped) {
    ClippingNode* node = clipper(rectStencil(0, 0, 16, 16), scene());
    ASSERT_NE(node, nullptr);
    node->addChild(LayerColor::createWithColor(kOpaqueGreen));
    // Added after the clipping node, this layer draws later and covers it. If the clip to 16 x 16
    // were still in force, (32, 32) would not turn red.
    scene()->addChild(LayerColor::createWithColor(ColorRGBA(255, 0, 0, 255)));

    // A state of the caller's that passes every fragment, so that it does not change what draws.
    glEnable(GL_STENCIL_TEST);
    // The values differ from GL's defaults, so putting back defaults instead of the caller's state
    // would be noticed.
    glStencilFunc(GL_ALWAYS, 5, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0xF0);
    renderScene();

    expectPixels({{8, 8}, {32, 32}, {60, 60}, {20, 4}}, kRed);
    GLint value = 0;
    const struct {
        GLenum name;
        GLint expected;
    } rows[] = {
        {GL_STENCIL_FUNC, GL_ALWAYS},          {GL_STENCIL_REF, 5},
        {GL_STENCIL_VALUE_MASK, 0x0F},         {GL_STENCIL_FAIL, GL_INCR},
        {GL_STENCIL_PASS_DEPTH_FAIL, GL_DECR}, {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
        {GL_STENCIL_WRITEMASK, 0xF0},
    };
    for (const auto& row : rows) {
        glGetIntegerv(row.name, &value);
        EXPECT_EQ(value, row.expected) << "GL name 0x" << std::hex << row.name;
    }
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));

    // GL state outlives the test, so the defaults are set again by hand. The second render then
    // covers the opposite case, a stencil test that was off beforehand.
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    renderScene();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "a test that was off is off again";
}

TEST_F(ClippingNodeTest, WithoutChildrenItDrawsNothingNotEvenItsStencil) {
    // The stencil covers the whole surface, so if it were drawn at all, both pixels and the render
    // count of zero would give it away.
    DrawNode* stencil = rectStencil(0, 0, 64, 64);
    ClippingNode* node = clipper(stencil, scene());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->hasContent());
    EXPECT_EQ(renderScene(), 0u);
    expectPixels({{8, 8}, {32, 32}}, kClear);
}

TEST_F(ClippingNodeTest, WithoutAStencilTheShapeIsEmpty) {
    const struct {
        // A missing stencil is an empty shape: nothing lies inside it, so the plain node hides its
        // children everywhere and the inverted one shows them everywhere.
        bool inverted;
        uint32_t expected;
    } rows[] = {{false, kClear}, {true, kGreen}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.inverted ? "inverted" : "not inverted");
        ClippingNode* node = clipper(nullptr, scene());
        ASSERT_NE(node, nullptr);
        node->setInverted(row.inverted);
        node->addChild(LayerColor::createWithColor(kOpaqueGreen));
        renderScene();
        expectPixels({{4, 4}, {32, 32}, {60, 60}}, row.expected);
        scene()->removeAllChildren();
    }
}

TEST_F(ClippingNodeTest, TheNinthLevelLogsOnceAndDrawsItsChildrenUnclippedByItself) {
    const int bits = StencilLayerAllocator::getBitCount();
    ASSERT_EQ(bits, 8) << "the surface is asked for 8 stencil bits";
    Node* parent = scene();
    // Each level becomes the parent of the next and takes one stencil bit, so eight of them leave
    // none for a ninth.
    for (int level = 0; level < bits; ++level) {
        // The outer eight clip to the left part of the surface.
        parent = clipper(rectStencil(0, 0, 40, 64), parent);
        ASSERT_NE(parent, nullptr);
    }
    ClippingNode* ninth = clipper(rectStencil(0, 0, 8, 8), parent);
    ASSERT_NE(ninth, nullptr);
    ninth->addChild(LayerColor::createWithColor(kOpaqueGreen));

    LogCapture log;
    // Two frames are rendered so that a message repeated on each frame would be counted twice.
    renderScene();
    renderScene();
    int overflowLines = 0;
    for (const std::string& line : log.takeLines()) {
        overflowLines += line.find("stencil: clipping node nested 9 deep") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(overflowLines, 1);
    // Outside the ninth stencil but inside the outer eight: drawn; outside the outer eight: clipped.
    expectPixels({{4, 4}, {20, 32}, {38, 60}}, kGreen);
    // With no bit of its own the ninth node cannot clip: (20, 32) shows although it is outside the
    // 8 x 8 stencil, and the outer eight still cut everything at x = 40.
    expectPixels({{44, 32}, {60, 4}}, kClear);
    EXPECT_EQ(ninth->getLayerMask(), 0u);
    EXPECT_EQ(StencilLayerAllocator::getCurrentLayer(), StencilLayerAllocator::kNoLayer);
    // The array starts out false, so a query that wrote nothing could not pass. A channel left
    // masked off after the overflow would be missing from all later drawing.
    GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    EXPECT_TRUE(colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3]);
}

} // namespace
} // namespace tessel::test
