// The TrueType font of TTF labels on the installed DejaVu and WenQuanYi fonts: glyphs against FreeType's
// own bitmaps, the distance map of a synthetic glyph, kerning, outlines, the shared file bytes, and
// refused files.
#include "2d/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "FontTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Adds nothing to its base; it only gives these tests a suite name of their own on top of the
// scene set-up they need.
class FontFreeTypeTest : public SpriteSceneTest {
protected:
};

// FreeType's own rendering of a character, as the reference.
struct ReferenceGlyph {
    // One coverage byte per pixel, rows from the top down and packed to exactly the width, without
    // FreeType's row padding.
    std::vector<uint8_t> pixels;
    int width = 0;
    int rows = 0;
    // Distance in pixels from the pen to the bitmap's left column; the top below is the height of
    // its first row above the baseline.
    int left = 0;
    int top = 0;
    int advance = 0;
};

// Opens a library and a face of its own, so nothing is shared with the font under test. If a step
// fails, the remaining ones are skipped and the glyph comes back with zero sizes, which is why a
// caller checks the width before comparing pixels.
ReferenceGlyph renderWithFreeType(const char* file, int pixelSize, char32_t ch, bool unhinted = false) {
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return glyph;
    }
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: a size of 32 is passed as
    // 2048. The load flags must agree with those of the font under test, because the bitmaps are
    // compared byte for byte.
    if (FT_New_Face(library, file, 0, &face) == 0 &&
        FT_Set_Char_Size(face, pixelSize * 64, pixelSize * 64, 72, 72) == 0 &&
        FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | (unhinted ? FT_LOAD_NO_HINTING : 0)) ==
            0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        // The advance is also in 64ths of a pixel; the shift drops the fraction.
        glyph.advance = int(face->glyph->metrics.horiAdvance >> 6);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // The pitch is the distance between rows in bytes, which may exceed the width and may
            // be negative. The cast keeps the product signed, since an unsigned row times a
            // negative pitch would wrap.
            const unsigned char* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            glyph.pixels.insert(glyph.pixels.end(), line, line + bitmap.width);
        }
    }
    // The face stays null when the file could not be opened. It has to go before the library,
    // which destroys the faces it still holds.
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyph;
}

TEST(FontFreeType, DistanceMapOfATenByTwelveGlyphHasTheSpreadAndTheEdgeAt128) {
    constexpr int kWidth = 10;
    constexpr int kHeight = 12;
    const std::vector<uint8_t> solid(kWidth * kHeight, 255);
    // A solid 10 by 12 glyph gives a 16 by 18 map, as the map adds 3 pixels on every side for the
    // distances outside the glyph.
    const std::vector<uint8_t> map = FontFreeType::makeDistanceMap(solid.data(), kWidth, kHeight);
    constexpr int kOutWidth = kWidth + 6;
    constexpr int kOutHeight = kHeight + 6;
    ASSERT_EQ(map.size(), size_t(kOutWidth * kOutHeight));
    auto at = [&](int x, int y) { return int(map[size_t(y * kOutWidth + x)]); };
    for (int y = 0; y < kOutHeight; ++y) {
        for (int x = 0; x < kOutWidth; ++x) {
            const bool inside = x >= 3 && x < 3 + kWidth && y >= 3 && y < 3 + kHeight;
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            // The glyph fills columns 3 to 12 and rows 3 to 14 of the map. The edge value of 128
            // itself falls between pixels, so both comparisons are strict.
            if (inside) {
                EXPECT_GT(at(x, y), 128);
            } else {
                EXPECT_LT(at(x, y), 128);
            }
        }
    }
    // Column 0 lies 3 pixels outside the glyph's straight left edge, mid-height: 128 - 16 x 3.
    EXPECT_NEAR(at(0, kOutHeight / 2), 80, 10);
    // Deeper inside means larger values; the centre is the largest along the middle row.
    EXPECT_GT(at(5, kOutHeight / 2), at(3, kOutHeight / 2));
    // Columns 7 and 8 are the two in the middle, so column 8 must be at least as deep as column 5.
    EXPECT_GE(at(8, kOutHeight / 2), at(5, kOutHeight / 2));
}

TEST_F(FontFreeTypeTest, WritesAGlyphIntoThePageAsFreeTypeRendersIt) {
    FontFreeType* font = FontFreeType::create(kDejaVuSans, 32.0f, GlyphSet::Dynamic, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // A dynamic font starts with an empty atlas, so the letter has to be asked for before its
    // definition exists.
    ASSERT_TRUE(atlas->prepareLetters(u"g"));
    LetterDefinition definition;
    ASSERT_TRUE(atlas->getLetterDefinition(u'g', &definition));

    const ReferenceGlyph reference = renderWithFreeType(kDejaVuSans, 32, U'g');
    ASSERT_GT(reference.width, 0);
    // The cell has one pixel of edge around the bitmap on the top and left.
    EXPECT_EQ(definition.width, float(reference.width + FontAtlas::kLetterEdgeExtend));
    EXPECT_EQ(definition.height, float(reference.rows + FontAtlas::kLetterEdgeExtend));
    EXPECT_EQ(definition.offsetX, float(reference.left - 1));
    // The offset is measured down from the top of the line, while FreeType's top is measured up
    // from the baseline; subtracting it from the ascender turns one into the other.
    EXPECT_EQ(definition.offsetY, float(atlas->getFontAscender() - reference.top - 1));
    EXPECT_EQ(definition.xAdvance, reference.advance);
    const uint8_t* page = atlas->getCurrentPageData();
    int differing = 0;
    for (int row = 0; row < reference.rows; ++row) {
        for (int column = 0; column < reference.width; ++column) {
            // The definition's U and V point at the cell's corner, so one more pixel leads past
            // the edge to the bitmap itself.
            const int x = int(definition.U) + 1 + column;
            const int y = int(definition.V) + 1 + row;
            // Differences are counted rather than checked one by one, so a wrong glyph gives a
            // single failure with its extent.
            differing += page[y * FontAtlas::kPageSize + x] !=
                         reference.pixels[size_t(row * reference.width + column)];
        }
    }
    EXPECT_EQ(differing, 0);
    // Tests that make an atlas release the atlas alone; those that only make a font release the
    // font.
    atlas->release();
}

TEST_F(FontFreeTypeTest, KerningComesFromTheFaceTableAndIsZeroWithoutOne) {
    struct Row {
        const char* name;
        const char* file;
        bool kerned;
    } rows[] = {{"DejaVu Sans", kDejaVuSans, true}, {"DejaVu Sans Mono", kDejaVuSansMono, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontFreeType* font = FontFreeType::create(row.file, 40.0f, GlyphSet::Dynamic, nullptr, false, 0);
        ASSERT_NE(font, nullptr);
        int count = 0;
        // The text gives three pairs, AV, VA and AT, all of which DejaVu Sans draws closer
        // together. The font without kerning still returns an array of four entries, filled with
        // zeros, and not null.
        int* kerning = font->getHorizontalKerningForText(u"AVAT", &count);
        ASSERT_NE(kerning, nullptr);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(kerning[0], 0);
        for (int i = 1; i < 4; ++i) {
            if (row.kerned) {
                EXPECT_LT(kerning[i], 0) << "pair " << i;
            } else {
                EXPECT_EQ(kerning[i], 0) << "pair " << i;
            }
        }
        delete[] kerning;
        EXPECT_EQ(font->getHorizontalKerningForText(u"", &count), nullptr);
        font->release();
    }
}

TEST_F(FontFreeTypeTest, TwoSizesOfOneFileShareItsBytesUntilBothGo) {
    // The count belongs to the whole process, so the test needs every earlier font to be gone.
    ASSERT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
    FontFreeType* small = FontFreeType::create(kDejaVuSans, 12.0f, GlyphSet::Dynamic, nullptr, false, 0);
    // Size and the fifth argument both differ from the first font, yet the count below stays at
    // one: the bytes are shared by file and not by settings.
    FontFreeType* large = FontFreeType::create(kDejaVuSans, 30.0f, GlyphSet::Dynamic, nullptr, true, 0);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 1u);
    EXPECT_GT(large->getFontMaxHeight(), small->getFontMaxHeight());
    // The bytes must outlast the first release because the larger font still reads from them.
    small->release();
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 1u);
    large->release();
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
}

TEST_F(FontFreeTypeTest, AnOutlinedFontStrokesAtItsRadiusIntoTwoBytePages) {
    FontFreeType* font = FontFreeType::create(kDejaVuSans, 24.0f, GlyphSet::Dynamic, nullptr, false, 2);
    ASSERT_NE(font, nullptr);
    // The radius is kept in 64ths of a pixel, as FreeType's stroker takes it: an outline of 2
    // becomes 128.
    EXPECT_EQ(font->getStrokeRadius(), 2 * 64);
    FontFreeType::GlyphBitmap bitmap;
    ASSERT_TRUE(font->getGlyphBitmap('O', &bitmap));
    const ReferenceGlyph plain = renderWithFreeType(kDejaVuSans, 24, U'O');
    // The union of glyph and stroke is the stroke's box: about the radius wider on every side.
    EXPECT_GE(bitmap.width, plain.width + 2);
    EXPECT_GE(bitmap.height, plain.rows + 2);
    // Pixel p takes two bytes, the outline's coverage at 2p and the glyph's at 2p + 1.
    ASSERT_EQ(bitmap.pixels.size(), size_t(bitmap.width * bitmap.height * 2));
    // Mid-height, the outline byte covers the far left column and the glyph byte does not.
    const size_t middle = size_t(bitmap.height / 2) * size_t(bitmap.width);
    EXPECT_GT(bitmap.pixels[(middle + 1) * 2], 100);
    EXPECT_EQ(bitmap.pixels[(middle + 0) * 2 + 1], 0);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getBytesPerPixel(), 2);
    EXPECT_EQ(atlas->getCurrentPageDataSize(), 512 * 512 * 2);
    // The outline adds its 2 pixels above and below, so each line is 4 higher than the font alone.
    EXPECT_EQ(atlas->getLineHeight(), float(font->getFontMaxHeight()) + 4.0f);
    atlas->release();
}

TEST_F(FontFreeTypeTest, AGlyphSetIsRenderedWhenTheAtlasIsMade) {
    struct Row {
        GlyphSet set;
        const char* custom;
        // The number of letters present right after creation, without any request for text. Ascii
        // covers the 95 printable characters from space to '~', and the repeated letters of
        // "abcab" count once.
        size_t definitions;
    } rows[] = {{GlyphSet::Dynamic, nullptr, 0},
                {GlyphSet::Ascii, nullptr, 95},
                {GlyphSet::Latin1, nullptr, 189},
                {GlyphSet::Custom, "abcab", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.set));
        FontFreeType* font = FontFreeType::create(kDejaVuSans, 10.0f, row.set, row.custom, false, 0);
        ASSERT_NE(font, nullptr);
        FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterDefinitionCount(), row.definitions);
        atlas->release();
    }
}

TEST_F(FontFreeTypeTest, FilesFreeTypeRefusesGiveNoFont) {
    TempFolder folder;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<char> noise(4096);
    for (char& byte : noise) {
        byte = char(random());
    }
    // The temporary stream closes at the end of this statement, which puts the bytes on disk
    // before the font reads them.
    std::ofstream(folder.file("noise.ttf"), std::ios::binary)
        .write(noise.data(), std::streamsize(noise.size()));
    struct Row {
        const char* name;
        std::string file;
        const char* logged;
    } rows[] = {{"missing", folder.file("none.ttf"), "cannot read"},
                {"random bytes", folder.file("noise.ttf"), "FreeType refuses"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(FontFreeType::create(row.file, 20.0f, GlyphSet::Dynamic, nullptr, false, 0), nullptr);
        EXPECT_TRUE(log.sawLineContaining(row.logged));
        // A refused file must not stay in the cache, even when its bytes were read before FreeType
        // turned it down.
        EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
    }
}

// Sizes from layout files: none that no glyph page could hold, or that FreeType cannot take, makes a font
// (an outline of 10,000 points would first be stroked into gigabytes); the largest outline that fits is
// drawn.
TEST_F(FontFreeTypeTest, SizesAndOutlinesNoGlyphPageCouldHoldMakeNoFont) {
    // The stroke widens a glyph on both sides, so half a page is the limit at which the outline
    // alone already spans the full width.
    const int widestOutline = FontAtlas::kPageSize / 2;
    // A size of 0.001 is 0.064 of a 64th and rounds to 0. NaN compares false with everything, so
    // the range check has to be worded so that it is refused too; it is reported with the sizes
    // that are too large.
    struct Row {
        const char* name;
        float size;
        int outline;
        const char* logged; // null: the font is made
    } rows[] = {
        {"an outline of 10,000 points", 24.0f, 10000, "wider than a glyph page"},
        {"an outline just wider than half a page", 24.0f, widestOutline + 1, "wider than a glyph page"},
        {"the widest outline", 4.0f, widestOutline, nullptr},
        {"a size beyond FreeType's", 1e30f, 0, "is above 65535 pixels"},
        {"a size that is not a number", std::nanf(""), 0, "is above 65535 pixels"},
        {"a size below a 64th of a pixel", 0.001f, 0, "is not above 0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        FontFreeType* font =
            FontFreeType::create(kDejaVuSans, row.size, GlyphSet::Dynamic, nullptr, false, row.outline);
        if (row.logged != nullptr) {
            EXPECT_EQ(font, nullptr);
            EXPECT_TRUE(log.sawLineContaining(row.logged));
            EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
            continue;
        }
        ASSERT_NE(font, nullptr);
        FontFreeType::GlyphBitmap bitmap;
        ASSERT_TRUE(font->getGlyphBitmap('O', &bitmap));
        // Twice the outline is the least possible width; the small letter inside adds a few
        // pixels, for which the upper bound allows 8.
        EXPECT_GE(bitmap.width, 2 * widestOutline);
        EXPECT_LE(bitmap.width, FontAtlas::kPageSize + 8);
        font->release();
    }
}

TEST_F(FontFreeTypeTest, AFileCutShortIsRefusedOrItsGlyphsBecomeInvalid) {
    TempFolder folder;
    std::ifstream real(kDejaVuSans, std::ios::binary);
    // The first 3000 bytes keep the start of the file but not most of its data. Either outcome is
    // accepted: the font is refused with a log line and an empty cache, or it opens and its
    // letters turn out invalid.
    std::vector<char> head(3000);
    real.read(head.data(), std::streamsize(head.size()));
    std::ofstream(folder.file("cut.ttf"), std::ios::binary).write(head.data(), std::streamsize(head.size()));
    LogCapture log;
    FontFreeType* font =
        FontFreeType::create(folder.file("cut.ttf"), 20.0f, GlyphSet::Dynamic, nullptr, false, 0);
    if (font == nullptr) {
        EXPECT_TRUE(log.sawLineContaining("font: "));
        EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
        return;
    }
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // The result is not checked, since what matters is that neither letter gets a usable
    // definition.
    atlas->prepareLetters(u"Ab");
    LetterDefinition definition;
    EXPECT_FALSE(atlas->getLetterDefinition(u'A', &definition));
    EXPECT_FALSE(atlas->getLetterDefinition(u'b', &definition));
    atlas->release();
}

} // namespace
} // namespace tessel::test
