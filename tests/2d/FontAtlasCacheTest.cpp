// The table of shared atlases: names by file, size and style, one atlas per name while it is held, the
// entry gone with the last reference, and nothing cached for fonts that fail.
#include "2d/FontAtlasCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "2d/FontAtlas.h"
#include "2d/FontFreeType.h"
#include "FontTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

class FontAtlasCacheTest : public SpriteSceneTest {
protected:
    void TearDown() override {
        // The table is reached through static calls and outlives each test, so an atlas still held
        // here would distort the counts of the next one. Every test has to release what it
        // fetched.
        EXPECT_EQ(FontAtlasCache::getCount(), 0u);
        SpriteSceneTest::TearDown();
    }
    static TTFConfig config(const char* file, float size, bool distanceField = false, int outline = 0) {
        TTFConfig result;
        result.fontFilePath = file;
        result.fontSize = size;
        result.distanceFieldEnabled = distanceField;
        result.outlineSize = outline;
        return result;
    }
};

// Needs no fixture, since names are built from the configuration alone and no font is opened. The
// size is written with two decimals, so 12.5 becomes 12.50.
TEST(FontAtlasCacheNames, CarryFileStyleSizeAndOutline) {
    struct Row {
        const char* file;
        float size;
        bool distanceField;
        int outline;
        const char* expected;
    } rows[] = {
        {"a.ttf", 12.0f, false, 0, "a.ttf12.00_outline_0"},
        {"a.ttf", 12.0f, false, 2, "a.ttf12.00_outline_2"},
        {"a.ttf", 12.5f, true, 0, "a.ttfdf12.50_outline_0"},
        // An outline drops the distance field, and with it the "df".
        {"a.ttf", 12.0f, true, 2, "a.ttf12.00_outline_2"},
    };
    for (const Row& row : rows) {
        TTFConfig config;
        config.fontFilePath = row.file;
        config.fontSize = row.size;
        config.distanceFieldEnabled = row.distanceField;
        config.outlineSize = row.outline;
        EXPECT_EQ(FontAtlasCache::generateTTFName(config), row.expected);
    }
    // A name made this way has no outline part, but the size is written even when it is 0.
    EXPECT_EQ(FontAtlasCache::generateFontName("b.fnt", 0.0f, false), "b.fnt0.00");
}

TEST_F(FontAtlasCacheTest, SharesOneAtlasPerNameAndDropsItWithTheLastRelease) {
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(config(kDejaVuSans, 18.0f));
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(config(kDejaVuSans, 18.0f));
    FontAtlas* outlined = FontAtlasCache::getFontAtlasTTF(config(kDejaVuSans, 18.0f, false, 2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, outlined);
    // Two fetches make a count of 2, so each fetch takes one reference and the table adds none of
    // its own. That is why the entry can go with the last holder.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(FontAtlasCache::getCount(), 2u);

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::find(FontAtlasCache::generateTTFName(config(kDejaVuSans, 18.0f))), first);
    // Both pointers are the same atlas, and each fetch needs its own release: the first takes the
    // count from 2 to 1, this one to 0. From here on the atlas may only be looked up by name, not
    // through the pointers.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::find(FontAtlasCache::generateTTFName(config(kDejaVuSans, 18.0f))), nullptr);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(outlined));
    // The loaded font data goes too, once the plain and the outlined atlas are both released.
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasCacheTest, AnAtlasNotInTheCacheIsLeftAlone) {
    FontFreeType* font = FontFreeType::create(kDejaVuSans, 10.0f, GlyphSet::Dynamic, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    FontAtlas* own = font->createFontAtlas();
    ASSERT_NE(own, nullptr);
    // False means that no reference was dropped, so the count stays at 1 and the test must release
    // the atlas itself.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(own));
    EXPECT_EQ(own->getReferenceCount(), 1u);
    own->release();
}

TEST_F(FontAtlasCacheTest, FontsThatFailLeaveNothingCached) {
    TempFolder folder;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // font is opened. This file can be read but not parsed, while the other does not exist.
    std::ofstream(folder.file("text.ttf")) << "not a font at all";
    const std::string rows[] = {folder.file("missing.ttf"), folder.file("text.ttf")};
    for (const std::string& file : rows) {
        SCOPED_TRACE(file);
        LogCapture log;
        EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(config(file.c_str(), 20.0f)), nullptr);
        EXPECT_TRUE(log.sawLineContaining(file));
        // Checked within the loop, so that anything left by the first file is reported under its
        // own name.
        EXPECT_EQ(FontAtlasCache::getCount(), 0u);
        EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
    }
}

} // namespace
} // namespace tessel::test
