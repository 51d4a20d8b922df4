// Bitmap-font and character-map labels on the headless surface: atlases from text and binary
// descriptions, kerning and the image offset in pixels, sharing through the caches, batching of
// consecutive labels into one draw call, and the grid cells of a character map.
#include "2d/FontFNT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontCharMap.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "BMFontTestSupport.h"
#include "LabelTestSupport.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Each test starts with one page image and two descriptions of it, one text and one binary, all in
// the same folder. The descriptions name the page by its bare file name, so it has to be found
// beside them. A failed ASSERT here keeps the test body from running.
class FontFNTTest : public LabelSceneTest {
protected:
    void SetUp() override {
        LabelSceneTest::SetUp();
        ASSERT_TRUE(writePng(folder.file("shapes.png"), ShapeFont::page()));
        textFnt = folder.file("shapes.fnt");
        binaryFnt = folder.file("shapes-bin.fnt");
        ASSERT_TRUE(writeText(textFnt, ShapeFont::text("shapes.png")));
        ASSERT_TRUE(writeText(binaryFnt, ShapeFont::binary("shapes.png")));
    }
    // Uses EXPECT because ASSERT can only stand in functions returning void; a refused font is
    // therefore reported and the label is still returned. The offset goes in with the file since
    // the two together select the atlas.
    Label* bmLabel(const std::string& fnt, const std::string& text, float x, float y,
                   const Vec2& offset = Vec2::ZERO) {
        Label* label = Label::create();
        EXPECT_TRUE(label->setBMFontFilePath(fnt, offset));
        label->setString(text);
        return place(label, x, y);
    }
    std::string textFnt;
    std::string binaryFnt;
};

// Finds the extent of one glyph by its colour, with a tolerance of 8. Both edges are inclusive,
// and a colour that is nowhere in the picture gives a right edge of -1.
PixelBox boxOfColour(const RgbaPixels& pixels, uint32_t colour) {
    return boxOf(pixels, [colour](uint32_t pixel) { return colourNear(pixel, colour, 8); });
}

TEST_F(FontFNTTest, TextAndBinaryDescriptionsGiveTheSameAtlasAndPixels) {
    RgbaPixels pixels[2];
    const std::string files[2] = {textFnt, binaryFnt};
    // Both rounds draw the same text at the same place, so the two pictures can be compared pixel
    // for pixel.
    for (int i = 0; i < 2; ++i) {
        Label* label = bmLabel(files[i], "AB C", 4, 4);
        FontAtlas* atlas = label->getFontAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLineHeight(), float(ShapeFont::kLineHeight));
        EXPECT_EQ(atlas->getLetterDefinitionCount(), ShapeFont::glyphs().size());
        // C lies at column 16 of the page, is 4 pixels high and starts 3 pixels below the top of
        // the line; the pixel checks at the end rest on these numbers.
        LetterDefinition c;
        ASSERT_TRUE(atlas->getLetterDefinition(u'C', &c));
        EXPECT_EQ(c.U, 16.0f);
        EXPECT_EQ(c.height, 4.0f);
        EXPECT_EQ(c.offsetY, 3.0f);
        EXPECT_EQ(c.xAdvance, 9);
        renderScene();
        pixels[i] = readPixels(0, 0, kSurface, kSurface);
        // The label has to leave the scene before the next round, or the second picture would show
        // both labels.
        scene()->removeAllChildren();
        endFrame();
    }
    EXPECT_TRUE(pixelsMatch(pixels[1], pixels[0], 0));

    // The line is 10 pixels high from y 14 down; A sits one pixel below its top.
    const PixelBox a = boxOfColour(pixels[0], kRed);
    // A covers columns 4 to 11 and rows 5 to 12, both inclusive, so it is 8 by 8. The line's top
    // edge is 4 + 10 = 14, its top row is 13, and one pixel below that is 12.
    EXPECT_EQ(a.left, 4);
    EXPECT_EQ(a.right, 11);
    EXPECT_EQ(a.top, 12);
    EXPECT_EQ(a.bottom, 5);
    // B: the pen after A's advance of 10, less the kerning of 2, plus its offset of 1.
    const PixelBox b = boxOfColour(pixels[0], kGreen);
    // The kerning constant is negative and is therefore added: 4 + 10 - 2 + 1 = 13. With the right
    // edge at 16, B is 4 pixels wide.
    EXPECT_EQ(b.left, 4 + 10 + ShapeFont::kKerningAB + 1);
    EXPECT_EQ(b.right, b.left + 3);
    // C after B's advance and the space: three pixels below the top, four high.
    const PixelBox c = boxOfColour(pixels[0], kBlue);
    // B's pen position of 12 plus 6 and 5 gives 23. The top row is 13 - 3 = 10, and four rows down
    // to 7 make up the height.
    EXPECT_EQ(c.left, 4 + 10 + ShapeFont::kKerningAB + 6 + 5);
    EXPECT_EQ(c.top, 10);
    EXPECT_EQ(c.bottom, 7);
}

// Entry i of the array adjusts the gap between characters i - 1 and i, so entry 0 has no pair and
// stays 0. In "AAB" the pair AA has no kerning and AB puts its value at index 2.
TEST_F(FontFNTTest, KerningIsTheOnlyPairTableAndApplyStartsAtIndexOne) {
    FontFNT* font = FontFNT::create(textFnt);
    ASSERT_NE(font, nullptr);
    int count = 0;
    int* kernings = font->getHorizontalKerningForText(u"AAB", &count);
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kernings[0], 0);
    EXPECT_EQ(kernings[1], 0);
    EXPECT_EQ(kernings[2], ShapeFont::kKerningAB);
    // The array is allocated for the caller, who must free it with delete[]; empty text gives null
    // and leaves nothing to free.
    delete[] kernings;
    EXPECT_EQ(font->getHorizontalKerningForText(u"", &count), nullptr);
}

TEST_F(FontFNTTest, TheImageOffsetPicksTheGlyphsFromAnotherPartOfThePage) {
    // The offset moves the place the glyphs are read from by 8 pixels on the page. The same
    // letters then come out yellow and white instead of red and green, while their positions and
    // kerning stay as they were.
    Label* label = bmLabel(textFnt, "AB", 4, 4, Vec2(0, 8));
    renderScene();
    const RgbaPixels pixels = readPixels(0, 0, kSurface, kSurface);
    // No red pixel at all shows that nothing was read from the original place.
    EXPECT_EQ(boxOfColour(pixels, kRed).right, -1);
    const PixelBox a = boxOfColour(pixels, kYellow);
    EXPECT_EQ(a.left, 4);
    EXPECT_EQ(a.top, 12);
    EXPECT_EQ(boxOfColour(pixels, kWhite).left, 4 + 10 + ShapeFont::kKerningAB + 1);
    // Another offset of the same file is another atlas; the same offset shares it.
    Label* plain = bmLabel(textFnt, "A", 40, 40);
    EXPECT_NE(plain->getFontAtlas(), label->getFontAtlas());
    EXPECT_EQ(bmLabel(textFnt, "B", 40, 20, Vec2(0, 8))->getFontAtlas(), label->getFontAtlas());
}

TEST_F(FontFNTTest, LabelsOfOneFileShareConfigurationAndAtlasAndOneDrawCall) {
    Label* first = bmLabel(textFnt, "AB", 2, 2);
    Label* second = bmLabel(textFnt, "CA", 2, 30);
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    // Counts of one prove that the second label reused the parsed description and the atlas rather
    // than building its own; equal pointers alone would not show that for the configuration.
    EXPECT_EQ(FontAtlasCache::getCount(), 1u);
    EXPECT_EQ(BMFontConfiguration::getCacheCount(), 1u);
    EXPECT_EQ(first->getGLProgramState()->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP)
                  ->getGLProgram());
    EXPECT_EQ(renderScene(), 1u);
    const RgbaPixels pixels = readPixels(0, 0, kSurface, kSurface);
    // The red box spans the A of both labels. The first stands at y 2, so its A ends one row above
    // that, at 3; the second stands at y 30, and its A reaches row 30 + 8 = 38.
    EXPECT_EQ(boxOfColour(pixels, kRed).bottom, 3);
    EXPECT_EQ(boxOfColour(pixels, kRed).top, 30 + 8);
}

TEST_F(FontFNTTest, FontsThatCannotBeBuiltGiveNoneAndResetTheLabel) {
    ASSERT_TRUE(writeText(folder.file("nopage.fnt"), ShapeFont::text("absent.png")));
    std::string flat = ShapeFont::text("shapes.png");
    // The 13 characters replaced are exactly "lineHeight=10". If the support text stopped
    // containing them, find would return npos and replace would throw.
    flat.replace(flat.find("lineHeight=10"), 13, "lineHeight=0");
    ASSERT_TRUE(writeText(folder.file("flat.fnt"), flat));
    ASSERT_TRUE(
        writeText(folder.file("nochars.fnt"), "page id=0 file=\"shapes.png\"\ncommon lineHeight=4\n"));
    // Four ways to fail: a page image that does not exist, a line height of zero, a description
    // without characters, and a file that was not written.
    for (const char* name : {"nopage.fnt", "flat.fnt", "nochars.fnt", "missing.fnt"}) {
        LogCapture log;
        Label* label = Label::create();
        // The text is set first so that the check for an empty string below can tell a reset label
        // from an untouched one.
        label->setString("A");
        EXPECT_FALSE(label->setBMFontFilePath(folder.file(name))) << name;
        EXPECT_EQ(label->getLabelKind(), LabelKind::SystemFont) << name;
        EXPECT_EQ(label->getString(), "") << name;
        EXPECT_FALSE(log.takeLines().empty()) << name;
    }
    EXPECT_EQ(FontAtlasCache::getCount(), 0u);
}

// A 16 x 8 grid of 4 x 4 cells from '0': each cell a colour of its own.
constexpr uint32_t kCells[8] = {kRed, kGreen, kBlue, kYellow, kWhite, kMagenta, 0x00FFFFFF, 0x808080FF};

SheetImage gridImage() {
    SheetImage image(18, 8); // two columns of pixels left over
    for (int i = 0; i < 8; ++i) {
        // Cells run left to right, then down: cell 5 starts at x = (5 % 4) * 4 = 4 and y = (5 / 4)
        // * 4 = 4.
        image.fill((i % 4) * 4, (i / 4) * 4, 4, 4, kCells[i]);
    }
    return image;
}

TEST_F(FontFNTTest, ACharMapLabelShowsTheCellsOfItsCharacters) {
    ASSERT_TRUE(writePng(folder.file("grid.png"), gridImage()));
    Label* label = Label::createWithCharMap(folder.file("grid.png"), 4, 4, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelKind(), LabelKind::CharMap);
    FontAtlas* atlas = label->getFontAtlas();
    // Only whole cells count: 18 / 4 gives 4 columns and 8 / 4 gives 2 rows, hence 8 definitions
    // for '0' to '7'.
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 8u);
    LetterDefinition four;
    ASSERT_TRUE(atlas->getLetterDefinition(u'4', &four));
    // '4' is cell 4, the first of the second row. Had the two spare pixels counted as a fifth
    // column, it would still be in the first row.
    EXPECT_EQ(four.U, 0.0f);
    EXPECT_EQ(four.V, 4.0f);
    EXPECT_FALSE(atlas->getLetterDefinition(u'8', &four)); // outside the grid
    label->setString("7508");
    label->setAnchorPoint(Vec2(0, 0));
    label->setPositionXY(10, 20);
    scene()->addChild(label);
    EXPECT_EQ(renderScene(), 1u);
    // '8' has no cell and takes no room: 7, 5, 0 side by side.
    const uint32_t expected[3] = {kCells[7], kCells[5], kCells[0]};
    for (int i = 0; i < 3; ++i) {
        // Two points inside each cell are sampled, away from its left edge, so a cell drawn at the
        // wrong place or size is likely to miss one.
        EXPECT_TRUE(colourNear(pixelAt(10 + 4 * i + 1, 21), expected[i], 8)) << i;
        EXPECT_TRUE(colourNear(pixelAt(10 + 4 * i + 2, 23), expected[i], 8)) << i;
    }
    // Column 23 is where a fourth cell would have been drawn.
    EXPECT_EQ(pixelAt(10 + 12 + 1, 21), kClear);
}

TEST_F(FontFNTTest, CharMapsComeFromAPropertyListAndATextureAlike) {
    ASSERT_TRUE(writePng(folder.file("grid.png"), gridImage()));
    ASSERT_TRUE(writeText(folder.file("grid.plist"),
                          plistDocument(plistDict({{"textureFilename", plistString("grid.png")},
                                                   {"itemWidth", plistInteger(4)},
                                                   {"itemHeight", plistInteger(4)},
                                                   {"firstChar", plistInteger('a')}}))));
    Label* fromList = Label::create();
    ASSERT_TRUE(fromList->setCharMap(folder.file("grid.plist")));
    fromList->setString("b");
    fromList->setAnchorPoint(Vec2(0, 0));
    fromList->setPositionXY(2, 2);
    scene()->addChild(fromList);
    // Loading the same path through the texture cache yields the texture the property list's label
    // already uses, which the single batch below depends on.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(folder.file("grid.png"));
    Label* fromTexture = Label::create();
    ASSERT_TRUE(fromTexture->setCharMap(texture, 4, 4, 'A'));
    fromTexture->setString("F");
    fromTexture->setAnchorPoint(Vec2(0, 0));
    fromTexture->setPositionXY(20, 2);
    scene()->addChild(fromTexture);
    EXPECT_EQ(renderScene(), 1u); // one page texture: one batch
    // 'b' - 'a' is cell 1 and 'F' - 'A' is cell 5; each sample lies one pixel inside its label's
    // corner.
    EXPECT_TRUE(colourNear(pixelAt(3, 3), kCells[1], 8));
    EXPECT_TRUE(colourNear(pixelAt(21, 3), kCells[5], 8));
}

TEST_F(FontFNTTest, CharMapsRefuseEmptyCellsAndMissingImages) {
    ASSERT_TRUE(writePng(folder.file("grid.png"), gridImage()));
    // The item width is left out here, and the next list names an image by a path that climbs out
    // of its own folder.
    ASSERT_TRUE(writeText(folder.file("nowidth.plist"),
                          plistDocument(plistDict({{"textureFilename", plistString("grid.png")},
                                                   {"itemHeight", plistInteger(4)}}))));
    ASSERT_TRUE(writeText(folder.file("climb.plist"),
                          plistDocument(plistDict({{"textureFilename", plistString("../grid.png")},
                                                   {"itemWidth", plistInteger(4)},
                                                   {"itemHeight", plistInteger(4)}}))));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(folder.file("grid.png"));
    LogCapture log;
    // Each refusal says why in the log.
    const auto refused = [&log](Font* font) { return font == nullptr && !log.takeLines().empty(); };
    EXPECT_TRUE(refused(FontCharMap::create(folder.file("nowidth.plist"))));
    EXPECT_TRUE(refused(FontCharMap::create(folder.file("climb.plist"))));
    EXPECT_TRUE(refused(FontCharMap::create(folder.file("none.plist"))));
    EXPECT_TRUE(refused(FontCharMap::create(texture, 0, 4, 0)));
    EXPECT_TRUE(refused(FontCharMap::create(texture, 4, -1, 0)));
    EXPECT_TRUE(refused(FontCharMap::create(folder.file("grid.png"), 0, 0, 0)));
    EXPECT_TRUE(refused(FontCharMap::create(folder.file("absent.png"), 4, 4, 0)));
    EXPECT_EQ(Label::createWithCharMap(folder.file("grid.png"), 4, 0, '0'), nullptr);
    // None of the refusals may leave an atlas behind in the cache.
    EXPECT_EQ(FontAtlasCache::getCount(), 0u);
}

} // namespace
} // namespace tessel::test
