// The layout of TTF labels on the installed fonts: lines, letter positions, line widths and offsets,
// content sizes, clipping to the label's height, kerning, and the label's text and font setters.
#include "2d/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Font.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/SpriteBatchNode.h"
#include "FontTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/TextureAtlas.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Checks how labels lay out text from font files by comparing their placements, line widths,
// offsets and quads with values worked out again from the font atlas. Layout happens when a label
// is queried, so the tests ask for the content size before they read placements, kerning or quads.
// The labels share atlases through a counted cache: tear-down first ends the frame and then
// expects the cache to be empty, so a label or reference that outlives its test makes that test
// fail.
class LabelTest : public SpriteSceneTest {
protected:
    void TearDown() override {
        endFrame();
        EXPECT_EQ(FontAtlasCache::getCount(), 0u);
        SpriteSceneTest::TearDown();
    }
};

// One layout case. A width of 0 sets no limit, and the widest line then gives the content width.
// The string of lines needs exactly one character per UTF-16 unit of the text, and one digit per
// unit limits a case to ten lines.
struct LayoutRow {
    const char* name;
    const char* text;
    const char* font;
    float size;
    float width;
    bool breakWithoutSpace;
    TextHAlignment alignment;
    // The line of each UTF-16 code unit, '-' for a placeholder.
    const char* lines;
};

// Where each letter should be from the pen: every line starts at pen 0, placeholders do not move it,
// kerning and advances do. Independent of how the label decides where lines break.
void expectLettersAtTheirPens(Label* label, const std::u16string& text) {
    FontAtlas* atlas = label->getFontAtlas();
    const int* kerning = label->getKerningTable();
    const auto& placements = label->getLetterPlacements();
    float pen = 0.0f;
    int line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Label::LetterPlacement& placement = placements[i];
        if (placement.lineIndex != line) {
            line = placement.lineIndex;
            pen = 0.0f;
        }
        LetterDefinition definition;
        // The line change above is handled before this skip, so a new line resets the pen even if
        // it starts with a placeholder. Skipping here leaves out both the kerning and the advance
        // of the letter.
        if (!placement.valid || !atlas->getLetterDefinition(text[i], &definition)) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "letter " << i);
        EXPECT_FLOAT_EQ(placement.x, pen + definition.offsetX);
        EXPECT_FLOAT_EQ(placement.y, -float(line) * atlas->getLineHeight() - definition.offsetY);
        // Entry i + 1 holds the kerning between letter i and the next one, so it moves the pen
        // only after letter i has been checked. The last letter has no successor and adds none.
        if (kerning != nullptr && i + 1 < text.size()) {
            pen += float(kerning[i + 1]);
        }
        pen += float(definition.xAdvance);
    }
}

TEST_F(LabelTest, LaysTextOutIntoLinesLettersAndSizes) {
    const LayoutRow rows[] = {
        {"a line feed makes two lines", "a\nb", kDejaVuSans, 20, 0, false, TextHAlignment::Left, "0-1"},
        {"the second word wraps, the space stays", "ab cd", kDejaVuSansMono, 20, 40, false,
         TextHAlignment::Left, "00011"},
        {"a long word overflows in word mode", "abcdefgh", kDejaVuSansMono, 20, 40, false,
         TextHAlignment::Left, "00000000"},
        {"a long word breaks between letters", "abcdefgh", kDejaVuSansMono, 20, 40, true,
         TextHAlignment::Left, "00011122"},
        {"CJK breaks between characters", "中文字符", kWenQuanYiMicroHei, 20, 45, false, TextHAlignment::Left,
         "0011"},
        {"a missing character closes up", "a\u4E2Db", kDejaVuSans, 20, 0, false, TextHAlignment::Left, "0-0"},
        {"a carriage return is a placeholder", "a\rb", kDejaVuSans, 20, 0, false, TextHAlignment::Left,
         "0-0"},
        {"right alignment of two lines", "ab\nabcd", kDejaVuSans, 20, 0, false, TextHAlignment::Right,
         "00-1111"},
        {"centred lines", "a\nabc", kDejaVuSans, 20, 0, false, TextHAlignment::Center, "0-111"},
        {"kerning moves the pen", "AVAT", kDejaVuSans, 40, 0, false, TextHAlignment::Left, "0000"},
        {"wrapping keeps kerning", "AV AV AV", kDejaVuSans, 30, 60, false, TextHAlignment::Left, "00011122"},
    };
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        Label* label = Label::createWithTTF(row.text, row.font, row.size, Size(row.width, 0), row.alignment);
        ASSERT_NE(label, nullptr);
        label->setLineBreakWithoutSpace(row.breakWithoutSpace);
        // This query lays the text out, so the line break mode has to be set before it and the
        // placements read after it.
        const Size content = label->getContentSize();
        std::u16string text;
        ASSERT_TRUE(StringUtils::utf8ToUtf16(row.text, text));
        ASSERT_EQ(std::string(row.lines).size(), text.size());

        const auto& placements = label->getLetterPlacements();
        std::string lines;
        for (size_t i = 0; i < text.size(); ++i) {
            lines += placements[i].valid ? char('0' + placements[i].lineIndex) : '-';
        }
        EXPECT_EQ(lines, row.lines);
        // The placeholder '-' sorts below '0' in ASCII and never wins the maximum. For "0-1" the
        // largest character is '1', which gives 1 + '1' - '0' = 2 lines.
        const int lineCount = 1 + *std::max_element(row.lines, row.lines + text.size()) - '0';
        EXPECT_EQ(label->getStringNumLines(), lineCount);
        expectLettersAtTheirPens(label, text);

        // Line widths: the right edge of each line's last letter; the content is the widest line (or
        // the label width) by the lines' height.
        FontAtlas* atlas = label->getFontAtlas();
        std::vector<float> rightEdges(size_t(lineCount), 0.0f);
        for (size_t i = 0; i < text.size(); ++i) {
            LetterDefinition definition;
            if (placements[i].valid && atlas->getLetterDefinition(text[i], &definition)) {
                // Each later letter of a line overwrites the edge, so the last valid one decides,
                // even if it is a space left at a wrap. A line without valid letters keeps 0.
                rightEdges[size_t(placements[i].lineIndex)] = placements[i].x + definition.width;
            }
        }
        EXPECT_EQ(label->getLineWidths(), rightEdges);
        const float widest = *std::max_element(rightEdges.begin(), rightEdges.end());
        EXPECT_FLOAT_EQ(content.width, row.width > 0 ? row.width : widest);
        EXPECT_FLOAT_EQ(content.height, float(lineCount) * atlas->getLineHeight());
        const auto& offsets = label->getLineOffsets();
        ASSERT_EQ(offsets.size(), size_t(lineCount));
        for (int line = 0; line < lineCount; ++line) {
            // With a content width of 60 and a line of 40, 20 is free: right alignment shifts the
            // line by 20, centring by 10. A word that overflows makes this negative, but its row
            // is left aligned and expects 0.
            const float free = content.width - rightEdges[size_t(line)];
            const float expected = row.alignment == TextHAlignment::Right    ? free
                                   : row.alignment == TextHAlignment::Center ? free * 0.5f
                                                                             : 0.0f;
            EXPECT_FLOAT_EQ(offsets[size_t(line)], expected) << "line " << line;
        }
    }
}

TEST_F(LabelTest, KerningTablesFollowTheFont) {
    Label* sans = Label::createWithTTF("AV", kDejaVuSans, 40);
    Label* mono = Label::createWithTTF("AV", kDejaVuSansMono, 40);
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(mono, nullptr);
    sans->getContentSize();
    mono->getContentSize();
    ASSERT_NE(sans->getKerningTable(), nullptr);
    ASSERT_NE(mono->getKerningTable(), nullptr);
    // Index 1 is the pair of A and V. The proportional font pulls them together with a negative
    // value, while the monospaced one still has a table, holding 0 for the pair.
    EXPECT_LT(sans->getKerningTable()[1], 0);
    EXPECT_EQ(mono->getKerningTable()[1], 0);
}

TEST_F(LabelTest, AnEmptyTextHasNoSize) {
    Label* label = Label::createWithTTF("", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    const Size content = label->getContentSize();
    EXPECT_EQ(content.width, 0.0f);
    EXPECT_EQ(content.height, 0.0f);
    label->setString("x");
    EXPECT_GT(label->getContentSize().width, 0.0f);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0.0f);
}

TEST_F(LabelTest, ALabelHeightClipsLettersToTheTailoredTopAndBottom) {
    struct Row {
        const char* name;
        TextVAlignment alignment;
        int quads;
    } rows[] = {{"bottom: the first line is cut away, the second cut at the top", TextVAlignment::Bottom, 2},
                {"top: the third line lies below the label and gets no quad", TextVAlignment::Top, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Label* label = Label::createWithTTF("a\nb\nc", kDejaVuSans, 20);
        ASSERT_NE(label, nullptr);
        const float lineHeight = label->getLineHeight();
        // One and a half lines of height for three lines of text: at a line height of 24 the text
        // is 72 high and the label 36, so one line shows whole, one is cut and one vanishes.
        label->setDimensions(0, lineHeight * 1.5f);
        label->setAlignment(TextHAlignment::Left, row.alignment);
        label->getContentSize();
        TextureAtlas* page = label->getPageBatchNodes().at(0)->getTextureAtlas();
        EXPECT_EQ(page->getTotalQuads(), row.quads);
        const TexturedQuad* quads = page->getQuads();
        for (int64_t i = 0; i < page->getTotalQuads(); ++i) {
            EXPECT_LE(quads[i].tl.vertices.y, label->getTailoredTopY() + 0.01f);
            EXPECT_GE(quads[i].bl.vertices.y, label->getTailoredBottomY() - 0.01f);
            // The texture rectangle is cut with the quad: same height in texels as in points.
            EXPECT_NEAR((quads[i].bl.texCoords.y - quads[i].tl.texCoords.y) * 512.0f,
                        quads[i].tl.vertices.y - quads[i].bl.vertices.y, 0.01f);
        }
        const auto& placements = label->getLetterPlacements();
        if (row.alignment == TextVAlignment::Bottom) {
            // An index of -1 marks a letter without a quad. The letter after it takes quad 0, so
            // quads are numbered over the drawn letters and not over the text.
            EXPECT_EQ(placements[0].atlasIndex, -1);
            EXPECT_EQ(placements[2].atlasIndex, 0);
        } else {
            // The line feeds take positions 1 and 3, so position 4 is the "c" of the third line.
            EXPECT_EQ(placements[4].atlasIndex, -1);
        }
    }
}

TEST_F(LabelTest, ANewTextIsLaidOutAtTheNextQuery) {
    Label* label = Label::createWithTTF("same", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringLength(), 4);
    label->setString("longer");
    EXPECT_EQ(label->getString(), "longer");
    EXPECT_EQ(label->getStringLength(), 6);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = >longer");
}

TEST_F(LabelTest, AnInvalidUtf8TextIsRefusedAndTheLabelKeepsItsText) {
    Label* label = Label::createWithTTF("kept", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    const float width = label->getContentSize().width;
    LogCapture log;
    // The byte C3 opens a two-byte sequence, but 28 is no continuation byte, as those run from 80
    // to BF. That makes the whole text invalid.
    label->setString(std::string("bad \xC3\x28 text"));
    EXPECT_TRUE(log.sawLineContaining("not valid UTF-8"));
    EXPECT_EQ(label->getString(), "kept");
    EXPECT_EQ(label->getContentSize().width, width);
    EXPECT_EQ(label->getStringLength(), 4);
}

TEST_F(LabelTest, AMissingFontFileGivesNoLabelAndLeavesTheCacheAlone) {
    LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "/no/such/font.ttf", 20), nullptr);
    EXPECT_TRUE(log.sawLineContaining("/no/such/font.ttf"));
    EXPECT_EQ(FontAtlasCache::getCount(), 0u);
}

TEST_F(LabelTest, AFailingFontResetsTheLabelToAnEmptySystemFontLabel) {
    Label* label = Label::createWithTTF("text", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    TTFConfig bad;
    bad.fontFilePath = "/no/such/font.ttf";
    LogCapture log;
    // Unlike a refused text, a refused font does not keep the former state: the label loses its
    // text and its atlas as well.
    EXPECT_FALSE(label->setTTFConfig(bad));
    EXPECT_EQ(label->getLabelKind(), LabelKind::SystemFont);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
}

TEST_F(LabelTest, TheFontChoosesTheProgramAndAnOutlineDropsTheDistanceField) {
    struct Row {
        const char* name;
        bool distanceField;
        int outline;
        const char* program;
        LabelEffect effect;
    } rows[] = {
        {"plain", false, 0, GLProgram::kShaderNameLabelNormal, LabelEffect::Normal},
        {"distance field", true, 0, GLProgram::kShaderNameLabelDFNormal, LabelEffect::Normal},
        {"outline", false, 1, GLProgram::kShaderNameLabelOutline, LabelEffect::Outline},
        {"outline over distance field", true, 1, GLProgram::kShaderNameLabelOutline, LabelEffect::Outline}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Label* label = Label::create();
        TTFConfig config;
        config.fontFilePath = kDejaVuSans;
        config.fontSize = 16;
        config.distanceFieldEnabled = row.distanceField;
        config.outlineSize = row.outline;
        ASSERT_TRUE(label->setTTFConfig(config));
        EXPECT_EQ(label->getLabelEffectType(), row.effect);
        // The configuration read back is the one in effect, not the one passed in: the last row
        // asks for a distance field and an outline of 1, and must read false here.
        EXPECT_EQ(label->getTTFConfig().distanceFieldEnabled, row.distanceField && row.outline == 0);
        ASSERT_NE(label->getGLProgramState(), nullptr);
        // Comparing pointers proves that the label uses the shared state cached under this program
        // name, not a state of its own.
        EXPECT_EQ(label->getGLProgramState(), GLProgramState::getOrCreateWithGLProgramName(row.program));
    }
}

TEST_F(LabelTest, SettingTheSameAtlasAgainGivesTheExtraReferenceBack) {
    Label* label = Label::createWithTTF("x", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    FontAtlas* atlas = label->getFontAtlas();
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    TTFConfig config = label->getTTFConfig();
    FontAtlas* again = FontAtlasCache::getFontAtlasTTF(config);
    EXPECT_EQ(atlas->getReferenceCount(), 2u);
    // The query above raised the count from 1 to 2. The label already holds this atlas, so it must
    // release the second reference instead of keeping it; otherwise the atlas would outlast the
    // label in the cache.
    label->setFontAtlas(again, false, true);
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
}

} // namespace
} // namespace tessel::test
