// The character-map label over its atlas node: which grid cell each byte draws (read back from the
// headless surface), how the atlas and the content size follow the text, the texture coordinates of the
// grid, and the colour with opacity folded in.
#include "2d/LabelAtlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GlTestContext.h"

namespace tessel {
namespace {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
// Cell colours of the test map, cell 0 first; cell 0 is red over green to show which way up it is drawn.
constexpr uint32_t kCellColours[10] = {kRed,       0x0000FFFF, 0xFFFF00FF, 0xFF00FFFF, 0x00FFFFFF,
                                       0xFFFFFFFF, 0x808080FF, 0x800000FF, 0x008000FF, 0x000080FF};
constexpr int kCell = 4;
constexpr int kCellsPerRow = 5;

class LabelAtlasTest : public test::GlTest {
protected:
    void SetUp() override {
        // Made once for the process, before the leak count starts: not a leak.
        Director::getInstance();
        test::GlTestContext::get();
        GLProgramCache::getInstance();
        GlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, float(test::GlTestContext::kWidthInPixels), 0,
                                          float(test::GlTestContext::kHeightInPixels), -1024, 1024,
                                          &projection);
        Director::getInstance()->loadMatrix(MatrixStackType::Projection, projection);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.initGLView();
    }
    void TearDown() override {
        TS_SAFE_RELEASE_NULL(mapTexture);
        endFrame();
        // The labels' shared program state lives in the cache: drop it before the leak check.
        GLProgramStateCache::destroyInstance();
        Director::getInstance()->resetMatrixStack();
        GLStateCache::useProgram(0);
        GlTest::TearDown();
    }

    // A 20 x 8 pixel map of 4 x 4 cells, 5 across and 2 down, each of one colour of kCellColours except
    // cell 0: red in its top half, green in its bottom half. Image row 0 is the top of the map.
    Texture2D* makeMap() {
        const int width = kCell * kCellsPerRow;
        const int height = kCell * 2;
        std::vector<uint8_t> bytes;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int cell = (y / kCell) * kCellsPerRow + x / kCell;
                uint32_t rgba = kCellColours[cell];
                if (cell == 0 && y >= kCell / 2) {
                    rgba = kGreen;
                }
                for (int shift = 24; shift >= 0; shift -= 8) {
                    bytes.push_back(uint8_t(rgba >> shift));
                }
            }
        }
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(bytes.data(), int64_t(bytes.size()),
                                          Texture2D::PixelFormat::RGBA8888, width, height,
                                          Size(float(width), float(height))));
        texture->setAliasTexParameters();
        return texture;
    }
    LabelAtlas* makeLabel(const std::string& text) {
        if (!mapTexture) {
            mapTexture = makeMap();
        }
        LabelAtlas* label = LabelAtlas::create();
        EXPECT_TRUE(label->initWithString(text, mapTexture, kCell, kCell, 'A'));
        return label;
    }
    void drawAt(LabelAtlas* label, float x, float y) {
        glClear(GL_COLOR_BUFFER_BIT);
        label->setPositionXY(x, y);
        label->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
    }
    // A pixel inside the i-th cell of a label drawn at (x, y).
    static uint32_t cellPixel(int x, int y, int i) {
        return test::readPixels(x + i * kCell + 1, y + 1, 1, 1).at(0, 0);
    }
    static int inkCount() {
        const test::RgbaPixels pixels =
            test::readPixels(0, 0, test::GlTestContext::kWidthInPixels, test::GlTestContext::kHeightInPixels);
        int count = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                count += pixels.at(x, y) != kClear;
            }
        }
        return count;
    }

    Renderer renderer;
    Texture2D* mapTexture = nullptr;
};

TEST_F(LabelAtlasTest, DrawsOneCellPerByteChosenByTheByteMinusTheFirstCharacter) {
    LabelAtlas* label = makeLabel("ACEFJ");
    drawAt(label, 8, 8);
    // 'A' is cell 0, 'C' 2, 'E' 4 (the end of the first row), 'F' 5 (the start of the second), 'J' 9.
    const uint32_t expected[] = {kRed, kCellColours[2], kCellColours[4], kCellColours[5], kCellColours[9]};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(test::readPixels(8 + i * kCell + 1, 8 + 3, 1, 1).at(0, 0), expected[i]);
    }
    EXPECT_EQ(test::readPixels(9, 8, 1, 1).at(0, 0), kGreen) << "the map's top row must be drawn at the top";
    EXPECT_EQ(test::readPixels(9, 11, 1, 1).at(0, 0), kRed);
    EXPECT_EQ(inkCount(), 5 * kCell * kCell) << "ink outside the label's cells";
    EXPECT_EQ(test::readPixels(7, 8, 1, 1).at(0, 0), kClear);
    EXPECT_EQ(test::readPixels(8 + 5 * kCell, 8, 1, 1).at(0, 0), kClear);
}

TEST_F(LabelAtlasTest, SetStringGrowsTheAtlasToTheTextAndSizesTheContent) {
    LabelAtlas* label = makeLabel("AB");
    TextureAtlas* atlas = label->getTextureAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCapacity(), 2);
    struct Row {
        const char* text;
        int64_t capacity;
        int cellsDrawn;
    };
    // Longer texts grow the atlas to exactly their length; shorter ones keep it and draw only their own.
    const Row rows[] = {{"BCDEF", 5, 5}, {"C", 5, 1}, {"ABCDEFG", 7, 7}, {"", 7, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        label->setString(row.text);
        EXPECT_EQ(label->getString(), row.text);
        EXPECT_EQ(atlas->getCapacity(), row.capacity);
        EXPECT_EQ(label->getQuadsToDraw(), row.cellsDrawn);
        EXPECT_EQ(label->getContentSize().width, float(row.cellsDrawn * kCell));
        EXPECT_EQ(label->getContentSize().height, float(kCell));
        drawAt(label, 0, 0);
        EXPECT_EQ(inkCount(), row.cellsDrawn * kCell * kCell);
        if (row.cellsDrawn > 1) {
            EXPECT_EQ(cellPixel(0, 0, 1), kCellColours[row.text[1] - 'A']);
        }
    }
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = ''>");
    label->setTag(7);
    label->setString("%s%n");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '%s%n'>");
}

TEST_F(LabelAtlasTest, TextureCoordinatesFollowTheGridAndBytesBelowTheFirstCharacterWrapRound) {
    // The digits layout: 12 x 32 cells from '.', on a map 120 pixels wide (10 cells) and 64 high (2 rows).
    std::vector<uint8_t> blank(120 * 64 * 4, 0);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(blank.data(), int64_t(blank.size()), Texture2D::PixelFormat::RGBA8888,
                                      120, 64, Size(120, 64)));
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0.-", texture, 12, 32, '.'));
    texture->release();
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getItemsPerColumn(), 2);

    struct Row {
        const char* name;
        float left, top, x0;
    };
    // '0' (48) is cell 2; '.' cell 0; '-' (45) wraps to cell 255: column 5, row 25.
    const Row rows[] = {{"'0' is cell 2", 0.2f, 0.0f, 0.0f},
                        {"'.' is cell 0", 0.0f, 0.0f, 12.0f},
                        {"'-' wraps to cell 255", 0.5f, 12.5f, 24.0f}};
    const TexturedQuad* quads = label->getTextureAtlas()->getQuads();
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
    for (int i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const TexturedQuad& quad = quads[i];
        EXPECT_FLOAT_EQ(quad.tl.texCoords.x, row.left);
        EXPECT_FLOAT_EQ(quad.tl.texCoords.y, row.top);
        EXPECT_FLOAT_EQ(quad.br.texCoords.x, row.left + 0.1f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.y, row.top + 0.5f);
        EXPECT_FLOAT_EQ(quad.bl.texCoords.x, row.left);
        EXPECT_FLOAT_EQ(quad.bl.texCoords.y, row.top + 0.5f);
        EXPECT_FLOAT_EQ(quad.tr.texCoords.x, row.left + 0.1f);
        EXPECT_FLOAT_EQ(quad.tr.texCoords.y, row.top);
        EXPECT_EQ(quad.bl.vertices, Vec3(row.x0, 0, 0));
        EXPECT_EQ(quad.tr.vertices, Vec3(row.x0 + 12, 32, 0));
    }
}

TEST_F(LabelAtlasTest, OpacityModifyingRgbScalesTheNodeColourOnceAndTheQuadsAgain) {
    // Made but not initialised: no atlas, so colour changes have nothing to write.
    LabelAtlas* bare = LabelAtlas::create();
    bare->setColor(ColorRGB(1, 2, 3));
    EXPECT_EQ(bare->getTextureAtlas(), nullptr);

    LabelAtlas* label = makeLabel("AB");
    EXPECT_FALSE(label->isOpacityModifyRGB()) << "the map's colours are not premultiplied";
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    label->setOpacityModifyRGB(true);
    label->setColor(ColorRGB(200, 100, 50));
    label->setOpacity(128);
    EXPECT_EQ(label->getColor(), ColorRGB(200, 100, 50));
    EXPECT_EQ(label->Node::getColor(), ColorRGB(100, 50, 25));
    const TexturedQuad* quads = label->getTextureAtlas()->getQuads();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        for (const TexturedVertex* vertex : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            EXPECT_EQ(vertex->colors, ColorRGBA(50, 25, 12, 128));
        }
    }

    // Without the flag the node keeps the colour as set and the quads take it as it is.
    label->setOpacityModifyRGB(false);
    label->setColor(ColorRGB(200, 100, 50));
    EXPECT_EQ(label->Node::getColor(), ColorRGB(200, 100, 50));
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[1].br.colors, ColorRGBA(200, 100, 50, 128));
}

} // namespace
} // namespace tessel
