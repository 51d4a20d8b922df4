// Glyph pages of TrueType atlases: what a text adds, row and page arithmetic in the page buffer, cells
// kept inside their page, and glyphs too large for any page.
#include "2d/FontAtlas.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/FontFreeType.h"
#include "FontTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

class FontAtlasTest : public SpriteSceneTest {
protected:
    void TearDown() override {
        if (atlas != nullptr) {
            atlas->release();
        }
        SpriteSceneTest::TearDown();
    }
    FontAtlas* make(const char* file, float size, bool distanceField = false, int outline = 0) {
        FontFreeType* font =
            FontFreeType::create(file, size, GlyphSet::Dynamic, nullptr, distanceField, outline);
        atlas = font != nullptr ? font->createFontAtlas() : nullptr;
        return atlas;
    }
    FontAtlas* atlas = nullptr;
};

TEST_F(FontAtlasTest, ATextRendersOnlyTheCharactersStillMissing) {
    ASSERT_NE(make(kDejaVuSans, 20.0f), nullptr);
    EXPECT_EQ(atlas->getPageCount(), 1);
    EXPECT_TRUE(atlas->prepareLetters(u"abca"));
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 3u);
    const float x = atlas->getCurrentX();
    EXPECT_FALSE(atlas->prepareLetters(u"cab"));
    EXPECT_EQ(atlas->getCurrentX(), x);
    EXPECT_TRUE(atlas->prepareLetters(u"abd"));
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 4u);
    LetterDefinition c;
    LetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinition(u'c', &c));
    ASSERT_TRUE(atlas->getLetterDefinition(u'd', &d));
    // Cells follow each other along the row with one free column between them.
    EXPECT_EQ(d.U, x);
    EXPECT_GT(d.U, c.U + c.width);
}

TEST_F(FontAtlasTest, ASpaceIsValidWithAnEmptyCellAndAMissingGlyphIsNot) {
    ASSERT_NE(make(kDejaVuSans, 20.0f), nullptr);
    atlas->prepareLetters(u" \u4E2D");
    LetterDefinition space;
    EXPECT_TRUE(atlas->getLetterDefinition(u' ', &space));
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_EQ(space.height, 0.0f);
    EXPECT_GT(space.xAdvance, 0);
    // DejaVu has no ideographs: no missing-glyph box either, the character cannot be shown.
    LetterDefinition missing;
    EXPECT_FALSE(atlas->getLetterDefinition(u'\u4E2D', &missing));
    EXPECT_EQ(missing.xAdvance, 0);
}

TEST_F(FontAtlasTest, RowsWrapAtThePageEdgeAndAFullPageOpensTheNext) {
    ASSERT_NE(make(kWenQuanYiMicroHei, 48.0f), nullptr);
    std::u16string text;
    ASSERT_TRUE(StringUtils::utf8ToUtf16(kCjkText, text));
    ASSERT_TRUE(atlas->prepareLetters(text));
    ASSERT_GE(atlas->getPageCount(), 2);
    int previousPage = 0;
    float previousV = 0.0f;
    float previousRight = 0.0f;
    int rows = 0;
    for (const char16_t unit : text) {
        LetterDefinition definition;
        ASSERT_TRUE(atlas->getLetterDefinition(unit, &definition));
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(unit));
        // Every cell inside its page.
        EXPECT_LE(definition.U + definition.width, float(FontAtlas::kPageSize));
        EXPECT_LE(definition.V + definition.height, float(FontAtlas::kPageSize));
        if (definition.textureID != previousPage) {
            EXPECT_EQ(definition.textureID, previousPage + 1);
            EXPECT_EQ(definition.U, 0.0f);
            EXPECT_EQ(definition.V, 0.0f);
        } else if (definition.V != previousV) {
            // A new row starts at x 0, below the tallest cell of the row before.
            EXPECT_EQ(definition.U, 0.0f);
            EXPECT_GT(definition.V, previousV);
            EXPECT_GT(previousRight + definition.width + 1.0f, float(FontAtlas::kPageSize));
            ++rows;
        }
        previousPage = definition.textureID;
        previousV = definition.V;
        previousRight = definition.U + definition.width;
    }
    EXPECT_GT(rows, 2);
    EXPECT_EQ(atlas->getCurrentPage(), atlas->getPageCount() - 1);
}

TEST_F(FontAtlasTest, DistanceFieldCellsTallerThanTheRowsLeftGoToTheNextPage) {
    // Distance-field cells are 6 pixels higher than the line height the page switch tests: without the
    // cell check the last row of a page would run past the buffer.
    ASSERT_NE(make(kWenQuanYiMicroHei, 44.0f, true), nullptr);
    std::u16string text;
    ASSERT_TRUE(StringUtils::utf8ToUtf16(kCjkText, text));
    LogCapture log;
    ASSERT_TRUE(atlas->prepareLetters(text));
    for (const std::string& line : log.takeLines()) {
        ADD_FAILURE() << "logged: " << line;
    }
    for (const char16_t unit : text) {
        LetterDefinition definition;
        ASSERT_TRUE(atlas->getLetterDefinition(unit, &definition));
        EXPECT_LE(definition.V + definition.height, float(FontAtlas::kPageSize));
    }
}

TEST_F(FontAtlasTest, AGlyphLargerThanAPageGetsAnInvalidDefinition) {
    ASSERT_NE(make(kDejaVuSans, 600.0f), nullptr);
    LogCapture log;
    EXPECT_TRUE(atlas->prepareLetters(u"W."));
    LetterDefinition definition;
    EXPECT_FALSE(atlas->getLetterDefinition(u'W', &definition));
    EXPECT_TRUE(log.sawLineContaining("more than a 512 x 512 page"));
    // A smaller glyph of the same font still fits.
    EXPECT_TRUE(atlas->getLetterDefinition(u'.', &definition));
}

TEST_F(FontAtlasTest, MapsCharactersToGB2312CodesOneByOne) {
    ASSERT_NE(make(kDejaVuSans, 10.0f), nullptr);
    // U+00A7 is two bytes in GB2312 though below 256; U+0E01 (Thai) is not in GB2312 and must not shift
    // the characters after it.
    const std::vector<uint32_t> codes = atlas->mapToGB2312(u"\u4E2Da\u00A7\u0E01\u6587");
    const std::vector<uint32_t> expected = {0xD6D0, 'a', 0xA1EC, 0, 0xCEC4};
    EXPECT_EQ(codes, expected);
}

} // namespace
} // namespace tessel::test
