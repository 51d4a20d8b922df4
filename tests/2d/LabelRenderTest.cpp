// TTF labels drawn on the headless surface: plain glyphs against FreeType's own bitmaps at the pen
// positions, outlines, distance fields, glyphs from a second page, letter sprites, labels of one page and
// colours sharing a draw call with the pixels each drawn on its own gives, and the atlas purge and reset
// events.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "FontTestSupport.h"
#include "LabelTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/StringUtils.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace tessel::test {
namespace {

// Also used as the height: the tests read and walk a square of this side.
constexpr int kSurface = GlTestContext::kWidthInPixels;

class LabelRenderTest : public LabelSceneTest {};

// Edges are inclusive, so the width is right - left + 1. The starting values are inside out, which
// lets the first pixel found set all four edges and makes a box without pixels report itself as
// empty.
struct Box {
    int left = kSurface, bottom = kSurface, right = -1, top = -1;
    bool empty() const { return right < left; }
};

// The box of the pixels whose red channel passes the threshold.
Box boxOf(const RgbaPixels& pixels, int threshold) {
    Box box;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // Red is the top byte of an unsigned value, so the shift needs no mask. A pixel equal
            // to the threshold is left out.
            if (int(pixels.at(x, y) >> 24) > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
        }
    }
    return box;
}

TEST_F(LabelRenderTest, PlainTextShowsFreeTypesBitmapsAtThePenPositions) {
    constexpr int kSize = 20;
    constexpr float kX = 4;
    constexpr float kY = 10;
    Label* label = place(Label::createWithTTF("Hik", kDejaVuSans, kSize), kX, kY);
    ASSERT_NE(label, nullptr);
    renderScene();
    const RgbaPixels actual = readPixels(0, 0, kSurface, kSurface);

    // The reference straight from FreeType: pens from its advances and kerning, the baseline an
    // ascender below the top of the line.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
    // FreeType takes sizes in 1/64 of a point. At 72 dpi a point is a pixel, so this asks for 20
    // pixels, the size given to the label.
    ASSERT_EQ(FT_Set_Char_Size(face, kSize * 64, kSize * 64, 72, 72), 0);
    // The metrics are in 1/64 pixel as well, and shifting by 6 gives whole pixels.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);
    // The label stands at kY on its bottom edge and rows count upwards. With a line height of 24
    // and an ascender of 19, the baseline would lie at 10 + 24 - 19 = 15.
    const int baseline = int(kY) + lineHeight - ascender;
    RgbaPixels expected = RgbaPixels::filled(kSurface, kSurface, 0);
    int pen = int(kX);
    FT_UInt previous = 0;
    for (const char ch : std::string("Hik")) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
        // Kerning belongs to a pair of glyphs, so the first character has none. Glyph index 0
        // stands for a missing glyph in FreeType, which leaves it free to mean "no previous
        // glyph".
        if (previous != 0) {
            FT_Vector delta{};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            pen += int(delta.x >> 6);
        }
        // The face has a single glyph slot, and loading the next character overwrites it. Bitmap
        // and advance have to be used before the loop goes on.
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = pen + face->glyph->bitmap_left + int(column);
                // bitmap_top is the height of the bitmap's upper edge above the baseline, and the
                // first row lies just below that edge, hence the - 1. With a baseline of 15 and a
                // bitmap_top of 15, row 0 goes to y = 29 and the following rows go down from
                // there.
                const int y = baseline + face->glyph->bitmap_top - 1 - int(row);
                // The pitch is the signed distance in bytes between rows and can differ from the
                // width. The cast to ptrdiff_t keeps the product signed.
                const uint32_t coverage = bitmap.buffer[ptrdiff_t(row) * bitmap.pitch + column];
                // White at straight alpha over transparent black: colour = a, alpha = a x a.
                const uint32_t alpha = (coverage * coverage + 127) / 255;
                const size_t at = (size_t(y) * kSurface + size_t(x)) * 4;
                expected.bytes[at] = expected.bytes[at + 1] = expected.bytes[at + 2] = uint8_t(coverage);
                expected.bytes[at + 3] = uint8_t(alpha);
            }
        }
        // The advance moves the pen after the glyph is placed, and the kerning of the next pair is
        // added on top of it.
        pen += int(face->glyph->metrics.horiAdvance >> 6);
        previous = index;
    }
    // The face goes first. FT_Done_FreeType also discards the faces of its library, so the other
    // order would release this one twice.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_TRUE(pixelsMatch(actual, expected, 6));
}

TEST_F(LabelRenderTest, AnOutlineRingsTheTextInTheEffectColour) {
    TTFConfig config;
    config.fontFilePath = kDejaVuSans;
    config.fontSize = 36;
    config.outlineSize = 2;
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(config));
    label->setString("O");
    place(label, 8, 8);
    // On the usual clear black background the black ring could not be seen. Blue sets it apart,
    // and the clear colour is put back right after the draw because it is state of the GL context
    // that later frames share.
    glClearColor(0, 0, 1, 1);
    renderScene();
    glClearColor(0, 0, 0, 0);
    // Across the middle of the O: blue, the black ring, the white stroke, the ring, the blue hole, and
    // the same mirrored.
    const Size size = label->getContentSize();
    const int y = 8 + int(size.height * 0.4f);
    const RgbaPixels row = readPixels(0, y, kSurface, 1);
    std::string pattern;
    for (int x = 0; x < kSurface; ++x) {
        const uint32_t p = row.at(x, 0);
        const int r = int(p >> 24);
        const int b = int((p >> 8) & 0xFF);
        // White is tested first, since a white pixel also passes the test for blue. Blended pixels
        // between two areas become '.' and are skipped, and equal neighbours are joined, so the
        // pattern lists the areas crossed and does not depend on their widths.
        const char kind = r > 200 ? 'W' : (b > 200 ? 'B' : (r < 60 && b < 60 ? 'K' : '.'));
        if (kind != '.' && (pattern.empty() || pattern.back() != kind)) {
            pattern += kind;
        }
    }
    EXPECT_EQ(pattern, "BKWKBKWKB");
}

TEST_F(LabelRenderTest, DistanceFieldEdgesLieWhereThePlainGlyphsAre) {
    TTFConfig config;
    config.fontFilePath = kDejaVuSans;
    config.fontSize = 40;
    Label* plain = Label::create();
    ASSERT_TRUE(plain->setTTFConfig(config));
    plain->setString("E");
    place(plain, 10, 10);
    renderScene();
    const RgbaPixels plainPixels = readPixels(0, 0, kSurface, kSurface);
    // The plain label has to go before the second frame, or its pixels would be compared with
    // themselves under the distance-field glyph.
    scene()->removeAllChildren();

    // The config is otherwise unchanged, so differences between the two frames come from the
    // distance field.
    config.distanceFieldEnabled = true;
    Label* field = Label::create();
    ASSERT_TRUE(field->setTTFConfig(config));
    field->setString("E");
    place(field, 10, 10);
    renderScene();
    const RgbaPixels fieldPixels = readPixels(0, 0, kSurface, kSurface);

    // Half intensity marks the glyph's edge in both frames, whatever the softness of the shading
    // around it.
    const Box a = boxOf(plainPixels, 128);
    const Box b = boxOf(fieldPixels, 128);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    int on = 0;
    int differing = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < kSurface; ++x) {
            const bool p = (plainPixels.at(x, y) >> 24) > 128;
            const bool f = (fieldPixels.at(x, y) >> 24) > 128;
            on += p;
            differing += p != f;
        }
    }
    // Soft corners may move some edge pixels across the threshold. The limit grows with the glyph:
    // with 300 lit pixels, fewer than 50 may differ.
    EXPECT_LT(differing, on / 6) << differing << " of " << on;
}

TEST_F(LabelRenderTest, GlyphsOfTheSecondPageAreDrawnFromIt) {
    Label* filler = Label::createWithTTF(kCjkText, kWenQuanYiMicroHei, 48);
    ASSERT_NE(filler, nullptr);
    // Called for its effect and not its result: the text has to be laid out, and its glyphs put
    // into the atlas, before the pages are counted.
    filler->getContentSize();
    FontAtlas* atlas = filler->getFontAtlas();
    ASSERT_GE(atlas->getPageCount(), 2);
    std::u16string text;
    ASSERT_TRUE(StringUtils::utf8ToUtf16(kCjkText, text));
    LetterDefinition last;
    ASSERT_TRUE(atlas->getLetterDefinition(text.back(), &last));
    ASSERT_GE(last.textureID, 1);
    // The characters of this text take three bytes each in UTF-8, so the last three bytes are the
    // last character, the same one as text.back() above.
    std::string lastCharacter = std::string(kCjkText).substr(std::string(kCjkText).size() - 3);

    Label* label = place(Label::createWithTTF(lastCharacter, kWenQuanYiMicroHei, 48), 4, 4);
    ASSERT_NE(label, nullptr);
    // A single draw although the label has a batch node for the first page too: a page without
    // quads of this label must not cost a draw call.
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_GE(label->getPageBatchNodes().size(), size_t(last.textureID + 1));
    // Batch nodes are indexed by page, so the texture index of the letter finds the node that must
    // hold its one quad.
    EXPECT_EQ(label->getPageBatchNodes()[size_t(last.textureID)]->getTextureAtlas()->getTotalQuads(), 1);
    const Box box = boxOf(readPixels(0, 0, kSurface, kSurface), 128);
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.right - box.left, 20);
}

TEST_F(LabelRenderTest, AMovedAndTintedLetterChangesOnlyItsOwnPixels) {
    Label* label = place(Label::createWithTTF("L  L", kDejaVuSans, 24), 4, 20);
    ASSERT_NE(label, nullptr);
    renderScene();
    const RgbaPixels before = readPixels(0, 0, kSurface, kSurface);
    // Index 3 counts the two spaces, so this is the second L. Asking for it again must give the
    // same sprite, or changes made through one pointer would be lost on the other.
    Sprite* letter = label->getLetter(3);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(label->getLetter(3), letter);
    letter->setColor(ColorRGB(255, 0, 0));
    letter->setPositionY(letter->getPositionY() + 6);
    renderScene();
    const RgbaPixels after = readPixels(0, 0, kSurface, kSurface);

    // The placement is relative to the label, which stands at x = 4. Pixels left of this column
    // belong to the first L and must be identical in both frames.
    const float split = 4 + label->getLetterPlacements()[3].x;
    int leftChanged = 0;
    int redRight = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < kSurface; ++x) {
            if (x < int(split)) {
                leftChanged += before.at(x, y) != after.at(x, y);
            } else {
                const uint32_t p = after.at(x, y);
                redRight += (p >> 24) > 200 && ((p >> 16) & 0xFF) < 40;
            }
        }
    }
    EXPECT_EQ(leftChanged, 0);
    EXPECT_GT(redRight, 10);
    // Moved up by 6: the right letter's box rises by 6.
    RgbaPixels beforeRight = before;
    RgbaPixels afterRight = after;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < int(split); ++x) {
            const size_t at = (size_t(y) * kSurface + size_t(x)) * 4;
            // Clearing the first byte of the pixel is enough, since boxOf looks at red alone. The
            // red tint leaves that channel at full strength, so the same threshold finds the
            // letter before and after.
            beforeRight.bytes[at] = afterRight.bytes[at] = 0;
        }
    }
    EXPECT_EQ(boxOf(afterRight, 100).top, boxOf(beforeRight, 100).top + 6);
    EXPECT_EQ(boxOf(afterRight, 100).bottom, boxOf(beforeRight, 100).bottom + 6);
}

// Draws the same five labels twice, first batched and then with batching switched off, and
// compares both draw counts and pixels. Sharing a draw call must not change the picture.
TEST_F(LabelRenderTest, LabelsOfOnePageAndColoursShareADrawCallAndDrawWhatEachDrawnOnItsOwnDraws) {
    const ColorRGBA red(255, 0, 0, 255);
    const ColorRGBA blue(0, 0, 255, 255);
    struct Row {
        const char* name;
        bool distanceField;
        // Applied to every label; `index` is its place in the scene.
        std::function<void(Label*, int index)> style;
        uint64_t batchedDraws;
        uint64_t ownDraws;
        // Of a channel: the renderer moves batched quads into the world on the CPU, the custom command
        // leaves it to the vertex shader, and for a turned or scaled label the two roundings may shade
        // an edge one step apart.
        int largestDifference = 0;
    };
    const Row rows[] = {
        {"plain", false, [](Label*, int) {}, 1, 5},
        {"plain, moved by fractions, scaled and turned", false,
         [](Label* label, int index) {
             // The index runs from 0 to 4, so the first label stays as placed and the last is
             // moved by (1.48, 2.44), doubled in size and turned by 28 degrees.
             label->setPositionXY(label->getPositionX() + 0.37f * float(index),
                                  label->getPositionY() + 0.61f * float(index));
             label->setScale(1.0f + 0.25f * float(index));
             label->setRotation(7.0f * float(index));
         },
         1, 5, 1},
        {"faded and tinted by the vertex colours", false,
         [](Label* label, int index) {
             // The last label gets an opacity of 95 and a green of 80, so the values stay inside a
             // byte. Tint and opacity travel with the vertices and do not break the batch.
             label->setOpacity(uint8_t(255 - 40 * index));
             label->setColor(ColorRGB(255, uint8_t(200 - 30 * index), 90));
         },
         1, 5},
        {"the middle one of another text colour", false,
         [&](Label* label, int index) {
             // The text colour does break it: two labels before the middle one, the middle one
             // itself and the two after it make 3 draws.
             if (index == 2) {
                 label->setTextColor(red);
             }
         },
         3, 5},
        {"distance field", true, [](Label*, int) {}, 1, 5},
        {"distance field with a glow", true, [&](Label* label, int) { label->enableGlow(blue); }, 1, 5},
        {"outlined: one custom command each", false, [&](Label* label, int) { label->enableOutline(red, 1); },
         10, 10},
        {"with a shadow: one custom command each", false, [](Label* label, int) { label->enableShadow(); },
         10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Label*> labels;
        for (int i = 0; i < 5; ++i) {
            TTFConfig config;
            config.fontFilePath = kDejaVuSans;
            config.fontSize = 14;
            config.distanceFieldEnabled = row.distanceField;
            Label* label = Label::create();
            ASSERT_TRUE(label->setTTFConfig(config));
            label->setString(i % 2 == 0 ? "Wavy" : "kip");
            // Overlapping, so that the order of the draws shows.
            place(label, 2.0f + 9.0f * float(i), 4.0f + 10.0f * float(i));
            // The style comes after place, because the row with fractions adds to the position the
            // label already has.
            row.style(label, i);
            labels.push_back(label);
        }
        const uint64_t batchedDraws = renderScene();
        const RgbaPixels batched = readPixels(0, 0, kSurface, kSurface);
        for (Label* label : labels) {
            // The labels are kept and just switched over, so both frames show the same scene in
            // the same order.
            label->setBatchingPages(false);
        }
        const uint64_t ownDraws = renderScene();
        const RgbaPixels own = readPixels(0, 0, kSurface, kSurface);

        EXPECT_EQ(batchedDraws, row.batchedDraws);
        EXPECT_EQ(ownDraws, row.ownDraws);
        // Two empty frames would match as well, so this makes sure that something was drawn.
        EXPECT_EQ(boxOf(own, 60).empty(), false);
        int largestDifference = 0;
        for (size_t i = 0; i < own.bytes.size(); ++i) {
            largestDifference =
                std::max(largestDifference, std::abs(int(batched.bytes[i]) - int(own.bytes[i])));
        }
        EXPECT_LE(largestDifference, row.largestDifference);
        // The next row counts draw calls of its own and must start with an empty scene.
        scene()->removeAllChildren();
    }
}

TEST_F(LabelRenderTest, APurgedAtlasIsNotUsedUntilTheResetBringsAFreshOne) {
    Label* label = place(Label::createWithTTF("Hi", kDejaVuSans, 24), 4, 20);
    ASSERT_NE(label, nullptr);
    // This letter sprite is made before the purge, to check that it lets go of the old atlas and
    // is tied to the new one later.
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(renderScene(), 1u);
    FontAtlas* atlas = label->getFontAtlas();
    // The director enables its dispatcher with a GL view, which the tests do not install.
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->setEnabled(true);

    // The atlas sent with the event tells a label whether it is meant, as the next test shows with
    // a foreign pointer.
    events->dispatchCustomEvent(Label::kEventPurgeFontAtlas, atlas);
    // The label held the only reference: the atlas is gone, and nothing of it is used.
    EXPECT_EQ(FontAtlasCache::getCount(), 0u);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(1), nullptr);
    EXPECT_EQ(letter->getTextureAtlas(), nullptr);
    label->setString("Hello");
    // The new string is kept but not laid out while there is no atlas, so the length is still that
    // of "Hi". After the reset below it becomes 5.
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(renderScene(), 0u);
    EXPECT_TRUE(boxOf(readPixels(0, 0, kSurface, kSurface), 10).empty());

    // The atlas no longer exists at this point. Its old address is passed along as the event's
    // data, and the test itself does not read through it.
    events->dispatchCustomEvent(Label::kEventResetFontAtlas, atlas);
    ASSERT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(FontAtlasCache::getCount(), 1u);
    EXPECT_EQ(label->getStringLength(), 5);
    EXPECT_NE(letter->getTextureAtlas(), nullptr);
    // The old sprite must point at a page of the new atlas, since the texture it used before went
    // away with the purge.
    EXPECT_EQ(letter->getTexture(), label->getFontAtlas()->getPage(0));
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_FALSE(boxOf(readPixels(0, 0, kSurface, kSurface), 128).empty());
    // The director is shared by the whole process, so its dispatcher is switched off again for the
    // tests that follow.
    events->setEnabled(false);
}

TEST_F(LabelRenderTest, EventsForAnotherAtlasAreIgnored) {
    Label* label = place(Label::createWithTTF("Hi", kDejaVuSans, 24), 4, 20);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    FontAtlas* atlas = label->getFontAtlas();
    // Its address merely has to differ from that of the label's atlas. A label that reacted to it
    // would lose its atlas and draw nothing below.
    int other = 0;
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->setEnabled(true);
    events->dispatchCustomEvent(Label::kEventPurgeFontAtlas, &other);
    events->setEnabled(false);
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(renderScene(), 1u);
}

} // namespace
} // namespace tessel::test
