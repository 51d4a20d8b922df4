// Label effects on the headless surface: shadows in their colour at their offset behind bitmap-font, TTF
// and system-font text, outlines widening the glyph coverage, the glow beyond a distance-field edge,
// disabling back to the plain pixels, the shader each effect picks, and the system-font request a
// definition carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BMFontTestSupport.h"
#include "FontTestSupport.h"
#include "LabelTestSupport.h"
#include "base/Data.h"
#include "platform/Device.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace tessel::test {
namespace {

// The four helpers take a pixel packed with red in the top byte, then green, blue, and alpha in
// the lowest. For 0xFF000080, red gives 255, green and blue give 0 and alpha gives 128. The cast
// to uint8_t drops the higher channels that remain after the shift.
uint8_t red(uint32_t p) {
    return uint8_t(p >> 24);
}
uint8_t green(uint32_t p) {
    return uint8_t(p >> 16);
}
uint8_t blue(uint32_t p) {
    return uint8_t(p >> 8);
}
uint8_t alpha(uint32_t p) {
    return uint8_t(p);
}
// Alpha is not looked at. A half covered white edge shows about 128 per channel over the clear
// surface and so does not count as white.
bool isWhite(uint32_t p) {
    return red(p) > 200 && green(p) > 200 && blue(p) > 200;
}

// The pixel at (x, y), or clear outside the surface.
uint32_t pixelOr0(const RgbaPixels& pixels, int x, int y) {
    // checkShadow asks for (x - dx, y - dy), which leaves the surface near its borders: column 0
    // with dx = 3 asks for column -3. The zero returned there reads as a clear pixel, so no shadow
    // is expected from outside the surface.
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) {
        return 0;
    }
    return pixels.at(x, y);
}

::testing::AssertionResult usesProgram(const Label* label, const char* name) {
    const GLProgramState* expected = GLProgramState::getOrCreateWithGLProgramName(name);
    const GLProgramState* actual = label->getGLProgramState();
    // The programs are compared and not the states, so a label with a state of its own around the
    // same program still passes. A null state on either side counts as a failure.
    if (expected != nullptr && actual != nullptr && actual->getGLProgram() == expected->getGLProgram()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the label does not use " << name;
}

// How a shadow drawn at (dx, dy) must change `plain` left of column `columns`: text pixels stay, pixels
// the moved text covers and the text does not take `isShadow`, the rest stay as they were. Returns the
// shadow pixels seen.
int checkShadow(const RgbaPixels& plain, const RgbaPixels& shadowed, int dx, int dy,
                const std::function<bool(uint32_t)>& isText, const std::function<bool(uint32_t)>& isShadow,
                int columns = kSurface) {
    // Mismatches are counted and checked once after the loops, so a wrong frame gives one failure
    // instead of one for each bad pixel.
    int shadowPixels = 0;
    int wrong = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < columns; ++x) {
            const uint32_t before = plain.at(x, y);
            const uint32_t after = shadowed.at(x, y);
            if (isText(before)) {
                // Where the moved text falls on the text itself, the text has to win. This is what
                // proves that the shadow is drawn behind it.
                wrong += !isText(after);
            } else if (alpha(before) == 0 && isText(pixelOr0(plain, x - dx, y - dy))) {
                // The pixel that casts the shadow on (x, y) is (x - dx, y - dy): at an offset of
                // (3, -2), pixel (17, 20) must be shadow if (14, 22) was text. Rows count upwards,
                // so a negative dy moves the shadow down.
                const bool shadow = isShadow(after);
                shadowPixels += shadow;
                wrong += !shadow;
            } else if (alpha(before) == 0 && alpha(pixelOr0(plain, x - dx, y - dy)) == 0) {
                // Both the pixel and its source were clear here, so nothing may change. Soft text
                // edges, and clear pixels whose source is such an edge, match none of the three
                // cases and go unchecked, because their blended value is not predicted.
                wrong += after != before;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    return shadowPixels;
}

// Writes the glyph page and its description before a test runs. The description names the page as
// plain "shapes.png", so both files go into the same folder. A failed write is a fatal failure in
// SetUp, and GoogleTest then skips the test body.
class LabelEffectTest : public LabelSceneTest {
protected:
    void SetUp() override {
        LabelSceneTest::SetUp();
        ASSERT_TRUE(writePng(folder.file("shapes.png"), ShapeFont::page()));
        fnt = folder.file("shapes.fnt");
        ASSERT_TRUE(writeText(fnt, ShapeFont::text("shapes.png")));
    }
    // The white glyphs of the page's lower half: 'B' is a white 4 x 8 bar.
    Label* whiteBitmapLabel(const std::string& text) {
        Label* label = Label::create();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one. A failed load is reported and the label is still
        // handed back.
        EXPECT_TRUE(label->setBMFontFilePath(fnt, Vec2(0, 8)));
        label->setString(text);
        return label;
    }
    // Draws before it reads, so changes made to a label since the last call show in the result.
    // Tests that also count draw calls call renderScene themselves, and the scene is then drawn
    // once more here.
    RgbaPixels frame() {
        renderScene();
        return readPixels(0, 0, kSurface, kSurface);
    }
    std::string fnt;
};

// Two labels of the same font page start in one batch. Giving one a shadow must take it out of the
// batch without touching the other, and removing the shadow must bring back both the single draw
// call and the exact pixels.
TEST_F(LabelEffectTest, ABitmapFontShadowShowsItsColourAtItsOffsetAndLeavesTheBatching) {
    Label* shadowed = place(whiteBitmapLabel("B"), 10, 20);
    place(whiteBitmapLabel("B"), 40, 40);
    EXPECT_EQ(renderScene(), 1u);
    const RgbaPixels plain = frame();

    shadowed->enableShadow(ColorRGBA(0, 0, 255, 255), Size(3, -2));
    // The quads of a batched label are moved into the world on the CPU, so its program takes no
    // matrix. Once the label draws with its own command, it needs the program that applies the
    // matrix in the vertex shader.
    EXPECT_TRUE(usesProgram(shadowed, GLProgram::kShaderNamePositionTextureColor));
    // Its own command draws the shadow and the text; the other label is a batch of its own.
    EXPECT_EQ(renderScene(), 3u);
    const RgbaPixels withShadow = frame();
    // Left of the other label, which has no shadow.
    const int shadowPixels = checkShadow(
        plain, withShadow, 3, -2, isWhite, [](uint32_t p) { return colourNear(p, kBlue, 8); }, 36);
    // The bar is 4 x 8: moved by (3, -2) it keeps 1 x 6 of its pixels under the text.
    EXPECT_EQ(shadowPixels, 4 * 8 - 1 * 6);

    shadowed->disableEffect(LabelEffect::Shadow);
    EXPECT_FALSE(shadowed->isShadowEnabled());
    EXPECT_TRUE(usesProgram(shadowed, GLProgram::kShaderNamePositionTextureColorNoMVP));
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_TRUE(pixelsMatch(frame(), plain, 0));
}

TEST_F(LabelEffectTest, AShadowFollowsTheLabelAndItsOpacity) {
    Label* label = place(whiteBitmapLabel("B"), 10, 20);
    label->enableShadow(ColorRGBA(255, 0, 0, 128), Size(-4, 3));
    // The result is dropped on purpose: this draws the label and its shadow at the old place, so
    // that the next frame shows whether an existing shadow moves along with the label.
    frame();
    label->setPositionXY(30, 10);
    const RgbaPixels pixels = frame();
    // The bar's glyph starts one pixel in (x offset 1); the shadow sits 4 left and 3 up of it.
    const uint32_t shadow = pixels.at(30 + 1 - 4, 10 + 1 + 3 + 8 - 1 - 1);
    EXPECT_NEAR(red(shadow), 128, 3) << std::hex << shadow;
    EXPECT_EQ(green(shadow), 0);
    EXPECT_NEAR(alpha(shadow), 128, 3);
    EXPECT_TRUE(isWhite(pixels.at(30 + 1, 10 + 2)));

    // A label faded to half takes its shadow with it.
    label->setOpacity(128);
    const RgbaPixels faded = frame();
    EXPECT_NEAR(alpha(faded.at(30 + 1 - 4, 10 + 1 + 3 + 8 - 1 - 1)), 64, 3);
    EXPECT_NEAR(alpha(faded.at(30 + 1, 10 + 2)), 128, 3);
}

TEST_F(LabelEffectTest, ATtfShadowDrawsTheGlyphsInItsColourBehindTheText) {
    Label* label = place(Label::createWithTTF("Il", kDejaVuSans, 28), 8, 8);
    ASSERT_NE(label, nullptr);
    const RgbaPixels plain = frame();
    label->enableShadow(ColorRGBA(255, 0, 0, 255), Size(4, -3));
    // The program is the one a TTF label without a shadow uses, so the name alone does not show
    // the effect. The second draw call and the pixels below do.
    EXPECT_TRUE(usesProgram(label, GLProgram::kShaderNameLabelNormal));
    EXPECT_EQ(renderScene(), 2u);
    const int shadowPixels =
        checkShadow(plain, frame(), 4, -3, isWhite, [](uint32_t p) { return red(p) > 200 && green(p) < 60; });
    // Soft glyph edges leave no exact count as the bitmap bar does. The lower bound is still
    // needed, since checkShadow would also pass on a frame where it found no text and so expected
    // no shadow.
    EXPECT_GT(shadowPixels, 30);

    // Called without an argument, disableEffect has to take away the shadow as well, down to the
    // draw count and the exact pixels.
    label->disableEffect();
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_TRUE(pixelsMatch(frame(), plain, 0));
}

TEST_F(LabelEffectTest, AnOutlineWidensATtfGlyphAndDisablingRestoresThePlainGlyph) {
    Label* label = place(Label::createWithTTF("o", kDejaVuSans, 24), 16, 16);
    ASSERT_NE(label, nullptr);
    // A pixel counts as covered from about 40 percent alpha. The same test is applied to both
    // frames, so their boxes can be compared.
    const auto covered = [](uint32_t p) { return alpha(p) > 100; };
    const RgbaPixels plain = frame();
    const PixelBox plainBox = boxOf(plain, covered);
    ASSERT_FALSE(plainBox.empty());

    label->enableOutline(ColorRGBA(255, 0, 0, 255), 3);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 3);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::Outline);
    EXPECT_TRUE(usesProgram(label, GLProgram::kShaderNameLabelOutline));
    const RgbaPixels outlined = frame();
    // The line grows by the outline above and below, so on a label standing on its bottom edge the
    // glyph rises by the outline; around it the coverage widens by the outline on every side.
    constexpr int kOutline = 3;
    const PixelBox box = boxOf(outlined, covered);
    // One pixel of slack is left for soft edges, so the left and right sides must reach 3 - 1 = 2
    // further out. At the bottom the rise of 3 and the ring of 3 cancel out, which allows 1 above
    // the plain edge. At the top they add up to 6, and less the slack that is 5.
    EXPECT_LE(box.left, plainBox.left - kOutline + 1);
    EXPECT_GE(box.right, plainBox.right + kOutline - 1);
    EXPECT_LE(box.bottom, plainBox.bottom + kOutline - (kOutline - 1));
    EXPECT_GE(box.top, plainBox.top + kOutline + (kOutline - 1));
    // The ring is in the effect colour, outside the plain glyph on both sides and above.
    const PixelBox ring =
        boxOf(outlined, [](uint32_t p) { return red(p) > 100 && green(p) < 60 && blue(p) < 60; });
    EXPECT_LT(ring.left, plainBox.left);
    EXPECT_GT(ring.right, plainBox.right);
    // The plain top plus 3 is where the risen glyph would end without a ring, so red above that
    // line can come only from the outline and not from the shift.
    EXPECT_GT(ring.top, plainBox.top + kOutline);

    label->disableEffect(LabelEffect::All);
    // The outline size is part of the TTF config, so it has to return to 0 there along with the
    // effect type before the plain glyph can come back.
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::Normal);
    EXPECT_TRUE(pixelsMatch(frame(), plain, 0));
}

// A system-font label shows a bitmap made by the platform's text renderer. Its outline is
// therefore a stroke in the font definition and not a shader effect, and the test checks the
// request first and the drawn pixels after it.
TEST_F(LabelEffectTest, ASystemFontOutlineIsTheRenderersStrokeAndGoesAgainWhenDisabled) {
    Label* label = place(Label::createWithSystemFont("I", "DejaVu Sans", 20), 6, 6);
    ASSERT_NE(label, nullptr);
    const RgbaPixels plain = frame();
    const Size plainSize = label->getContentSize();

    label->enableOutline(ColorRGBA(255, 0, 0, 255), 2);
    const RgbaPixels outlined = frame();
    const FontDefinition definition = label->makeFontDefinition();
    EXPECT_TRUE(definition.stroke.enabled);
    EXPECT_EQ(definition.stroke.size, 2.0f);
    EXPECT_EQ(definition.stroke.color, ColorRGB(255, 0, 0));
    // The stroke of 2 is added on both sides of each axis, so width and height grow by 4.
    EXPECT_TRUE(sizeIs(label->getContentSize(), plainSize.width + 4, plainSize.height + 4));
    // Pixel for pixel the renderer's bitmap of that request.
    int width = 0, height = 0;
    bool premultiplied = false;
    // The bitmap is requested with the label's own definition. The comparison below thus covers
    // how the label places and draws the bitmap, while the expectations above cover what the
    // definition holds.
    const Data bitmap = Device::getTextureDataForText("I", definition, Device::TextAlign::TopLeft, width,
                                                      height, premultiplied);
    ASSERT_FALSE(bitmap.isNull());
    RgbaPixels expected = RgbaPixels::filled(kSurface, kSurface, 0);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // The bitmap starts with its top row, the surface with its bottom row, so the rows are
            // flipped while they are copied to the label's place at (6, 6). With a height of 30,
            // row 0 lands at y = 35 and row 29 at y = 6. A pixel takes four bytes on both sides.
            const unsigned char* from = bitmap.getBytes() + (size_t(row) * size_t(width) + size_t(x)) * 4;
            unsigned char* to =
                expected.bytes.data() + (size_t(6 + height - 1 - row) * kSurface + size_t(6 + x)) * 4;
            std::copy(from, from + 4, to);
        }
    }
    EXPECT_TRUE(pixelsMatch(outlined, expected, 2));
    const PixelBox ring = boxOf(outlined, [](uint32_t p) { return red(p) > 200 && green(p) < 60; });
    const PixelBox text = boxOf(plain, isWhite);
    EXPECT_LT(ring.left, text.left);
    EXPECT_GT(ring.right, text.right);

    label->disableEffect(LabelEffect::Outline);
    // The bitmap is made from this definition, so a stroke left enabled here would come back with
    // the next rendering of the text.
    EXPECT_FALSE(label->makeFontDefinition().stroke.enabled);
    EXPECT_TRUE(pixelsMatch(frame(), plain, 0));
}

TEST_F(LabelEffectTest, AGlowLightsPixelsBeyondTheGlyphsEdge) {
    Label* label = place(Label::createWithTTF("l", kDejaVuSans, 40), 24, 8);
    ASSERT_NE(label, nullptr);
    const RgbaPixels plain = frame();
    label->enableGlow(ColorRGBA(0, 255, 0, 255));
    // The label was made with a plain TTF font, so enableGlow itself has to switch the font to a
    // distance field, which the glow shader reads.
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_TRUE(usesProgram(label, GLProgram::kShaderNameLabelDFGlow));
    const RgbaPixels glowing = frame();
    int glowBeyondEdge = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < kSurface; ++x) {
            const uint32_t p = glowing.at(x, y);
            // Counts pixels that were clear before and are clearly green now. The distance field
            // may place a white edge slightly differently, and the red test keeps such pixels out:
            // (100, 100) fails because 100 is not below 50, while a glow pixel with red 0 and
            // green 60 passes.
            glowBeyondEdge += alpha(plain.at(x, y)) == 0 && green(p) > 8 && red(p) < green(p) / 2;
        }
    }
    EXPECT_GT(glowBeyondEdge, 20);

    // Off again: the distance-field font stays, its edge without glow.
    label->disableEffect(LabelEffect::Glow);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_TRUE(usesProgram(label, GLProgram::kShaderNameLabelDFNormal));
    const RgbaPixels after = frame();
    int greenLeft = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < kSurface; ++x) {
            const uint32_t p = after.at(x, y);
            // White text has equal red and green, so green more than 8 above red must come from
            // the glow colour. The frame is not compared with the plain one, because the font is
            // still a distance field.
            greenLeft += green(p) > red(p) + 8;
        }
    }
    EXPECT_EQ(greenLeft, 0);
}

// Table test of which program, effect type and TTF outline size a label ends up with after the
// calls in `apply`. The labels are not placed in the scene, since the choice must be made by the
// calls themselves and not by drawing.
TEST_F(LabelEffectTest, EachKindAndEffectPicksItsShader) {
    enum class Kind { TTF, BMFont, CharMap };
    struct Row {
        const char* name;
        Kind kind;
        std::function<void(Label*)> apply;
        const char* program;
        // A shadow is not reported as an effect type: the rows with just a shadow expect Normal
        // here.
        LabelEffect effect;
        // Outline size in the TTF config. It stays 0 for a bitmap font even when an outline of 2
        // is enabled.
        int ttfOutline;
    };
    // Within this test these colours hide the helper functions red() and blue(). The lambdas hold
    // them by reference, so the table must not outlive this scope.
    const ColorRGBA red(255, 0, 0, 255);
    const ColorRGBA blue(0, 0, 255, 255);
    const std::vector<Row> rows = {
        {"bitmap font", Kind::BMFont, [](Label*) {}, GLProgram::kShaderNamePositionTextureColorNoMVP,
         LabelEffect::Normal, 0},
        {"bitmap font with shadow", Kind::BMFont, [](Label* l) { l->enableShadow(); },
         GLProgram::kShaderNamePositionTextureColor, LabelEffect::Normal, 0},
        {"bitmap font, shadow disabled", Kind::BMFont,
         [](Label* l) {
             l->enableShadow();
             l->disableEffect(LabelEffect::Shadow);
         },
         GLProgram::kShaderNamePositionTextureColorNoMVP, LabelEffect::Normal, 0},
        {"bitmap font stroke keeps the page program", Kind::BMFont,
         [&](Label* l) {
             // Turning the shadow on and off after the outline makes the label pick its program
             // twice more. It must come back to the batched page program while the effect type
             // stays Outline.
             l->enableOutline(red, 2);
             l->enableShadow();
             l->disableEffect(LabelEffect::Shadow);
         },
         GLProgram::kShaderNamePositionTextureColorNoMVP, LabelEffect::Outline, 0},
        {"bitmap font ignores a glow", Kind::BMFont, [&](Label* l) { l->enableGlow(red); },
         GLProgram::kShaderNamePositionTextureColorNoMVP, LabelEffect::Normal, 0},
        {"outline of size 0 without outline does nothing", Kind::BMFont,
         [&](Label* l) { l->enableOutline(red, 0); }, GLProgram::kShaderNamePositionTextureColorNoMVP,
         LabelEffect::Normal, 0},
        {"char map with shadow", Kind::CharMap, [](Label* l) { l->enableShadow(); },
         GLProgram::kShaderNamePositionTextureColor, LabelEffect::Normal, 0},
        {"TTF", Kind::TTF, [](Label*) {}, GLProgram::kShaderNameLabelNormal, LabelEffect::Normal, 0},
        {"TTF with shadow", Kind::TTF, [](Label* l) { l->enableShadow(); }, GLProgram::kShaderNameLabelNormal,
         LabelEffect::Normal, 0},
        {"TTF outline", Kind::TTF, [&](Label* l) { l->enableOutline(red, 2); },
         GLProgram::kShaderNameLabelOutline, LabelEffect::Outline, 2},
        {"TTF outline of size 0 without outline", Kind::TTF, [&](Label* l) { l->enableOutline(red, 0); },
         GLProgram::kShaderNameLabelNormal, LabelEffect::Normal, 0},
        {"TTF glow", Kind::TTF, [&](Label* l) { l->enableGlow(red); }, GLProgram::kShaderNameLabelDFGlow,
         LabelEffect::Glow, 0},
        {"TTF outline then glow", Kind::TTF,
         [&](Label* l) {
             // The later effect replaces the earlier one: the glow takes over the program and the
             // type, and the outline size in the config falls back to 0.
             l->enableOutline(red, 2);
             l->enableGlow(blue);
         },
         GLProgram::kShaderNameLabelDFGlow, LabelEffect::Glow, 0},
        {"TTF glow disabled keeps the distance field", Kind::TTF,
         [&](Label* l) {
             // Disabling the glow ends at the distance-field program and not at the plain one,
             // because the font config keeps its distance field.
             l->enableGlow(red);
             l->disableEffect(LabelEffect::Glow);
         },
         GLProgram::kShaderNameLabelDFNormal, LabelEffect::Normal, 0},
        {"TTF outline, all disabled", Kind::TTF,
         [&](Label* l) {
             l->enableOutline(red, 2);
             l->disableEffect(LabelEffect::All);
         },
         GLProgram::kShaderNameLabelNormal, LabelEffect::Normal, 0},
        {"TTF glow then outline", Kind::TTF,
         [&](Label* l) {
             // The same replacement the other way round: the outline must win over the glow and
             // bring its size of 1 into the config.
             l->enableGlow(blue);
             l->enableOutline(red, 1);
         },
         GLProgram::kShaderNameLabelOutline, LabelEffect::Outline, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Label* label = nullptr;
        switch (row.kind) {
        case Kind::TTF:
            label = Label::createWithTTF("A", kDejaVuSans, 12);
            break;
        case Kind::BMFont:
            label = whiteBitmapLabel("A");
            break;
        case Kind::CharMap:
            // The character map uses the PNG page directly, cut into cells of 8 x 8 that start at
            // 'A', so it needs no description file.
            label = Label::createWithCharMap(folder.file("shapes.png"), 8, 8, 'A');
            break;
        }
        ASSERT_NE(label, nullptr);
        row.apply(label);
        EXPECT_TRUE(usesProgram(label, row.program));
        EXPECT_EQ(label->getLabelEffectType(), row.effect);
        EXPECT_EQ(label->getTTFConfig().outlineSize, row.ttfOutline);
    }
}

TEST_F(LabelEffectTest, AnOutlineOfSizeZeroOnlyRecoloursTheOutline) {
    Label* ttf = Label::createWithTTF("A", kDejaVuSans, 12);
    ASSERT_NE(ttf, nullptr);
    ttf->enableOutline(ColorRGBA(255, 0, 0, 255), 2);
    // Size 0 is not a way to switch the outline off. Once an outline exists, the call changes its
    // colour and keeps the size of 2. Without an outline it does nothing, as the table test above
    // shows.
    ttf->enableOutline(ColorRGBA(0, 0, 255, 255), 0);
    EXPECT_EQ(ttf->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(ttf->getEffectColor(), ColorRGBAF(0, 0, 1, 1));

    Label* system = Label::createWithSystemFont("A", "DejaVu Sans", 12);
    system->enableOutline(ColorRGBA(255, 0, 0, 255), 2);
    // Leaving out the size must act like passing 0: the stroke stays enabled at 2 and takes the
    // new colour.
    system->enableOutline(ColorRGBA(0, 0, 255, 255));
    EXPECT_EQ(system->getOutlineSize(), 2.0f);
    const FontDefinition definition = system->makeFontDefinition();
    EXPECT_TRUE(definition.stroke.enabled);
    EXPECT_EQ(definition.stroke.size, 2.0f);
    EXPECT_EQ(definition.stroke.color, ColorRGB(0, 0, 255));
}

TEST_F(LabelEffectTest, ASystemFontShadowOfTheTextColourSharesTheTextsTexture) {
    Label* label = place(Label::createWithSystemFont("I", "DejaVu Sans", 20), 10, 20);
    ASSERT_NE(label, nullptr);
    label->setTextColor(ColorRGBA(255, 200, 0, 255));
    const RgbaPixels plain = frame();
    // The label has been drawn once by now, so its text sprite exists and the shadow sprite is
    // there right after this call, without another frame.
    label->enableShadow(ColorRGBA(255, 200, 0, 255), Size(3, -3));
    Sprite* shadow = label->getShadowSprite();
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(label->getTextSprite(), nullptr);
    // Text and shadow of one colour look the same as bitmaps, so a second texture would be wasted.
    // The shadow is then just a sprite moved by the offset.
    EXPECT_EQ(shadow->getTexture(), label->getTextSprite()->getTexture());
    EXPECT_EQ(shadow->getPosition(), Vec2(3, -3));
    const auto isText = [](uint32_t p) { return red(p) > 200 && green(p) > 150 && blue(p) < 60; };
    // Text and shadow have the same colour here, so the same test serves for both and the position
    // alone tells them apart.
    EXPECT_GT(checkShadow(plain, frame(), 3, -3, isText, isText), 10);

    // Another colour is another bitmap; the same colour again only moves the sprite.
    label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(3, -3));
    shadow = label->getShadowSprite();
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(shadow->getTexture(), label->getTextSprite()->getTexture());
    label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(-2, 4));
    // The pointer must be the one from the call before: changing just the offset may not build a
    // new sprite.
    EXPECT_EQ(label->getShadowSprite(), shadow);
    EXPECT_EQ(shadow->getPosition(), Vec2(-2, 4));
    EXPECT_GT(checkShadow(plain, frame(), -2, 4, isText,
                          [](uint32_t p) { return blue(p) > 200 && red(p) < 40 && green(p) < 40; }),
              10);

    label->disableEffect(LabelEffect::Shadow);
    EXPECT_EQ(label->getShadowSprite(), nullptr);
    EXPECT_TRUE(pixelsMatch(frame(), plain, 0));
}

TEST_F(LabelEffectTest, ASystemFontShadowSetBeforeTheFirstDrawIsMadeWithTheText) {
    Label* label = place(Label::createWithSystemFont("I", "DejaVu Sans", 20), 10, 20);
    ASSERT_NE(label, nullptr);
    label->enableShadow(ColorRGBA(0, 255, 0, 255), Size(2, -2));
    // Before the first draw there is no text sprite to go with, so the call just stores the
    // settings. The sprite appears with the frame below.
    EXPECT_EQ(label->getShadowSprite(), nullptr);
    frame();
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    // A new text renders both again.
    Texture2D* before = label->getShadowSprite()->getTexture();
    label->setString("II");
    frame();
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_NE(label->getShadowSprite()->getTexture(), before);
    // The width has to follow the longer text. A shadow still showing the old "I" would be
    // narrower than the label.
    EXPECT_EQ(label->getShadowSprite()->getContentSize().width, label->getContentSize().width);
}

TEST_F(LabelEffectTest, AFontDefinitionBringsItsFontColoursStrokeAndShadow) {
    Label* label = place(Label::createWithSystemFont("Ag", "DejaVu Sans", 12), 2, 2);
    ASSERT_NE(label, nullptr);
    // Reading the size lays the label out at size 12 first, so the new definition has to replace a
    // finished text and not just fill in an empty label.
    const Size small = label->getContentSize();

    FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = 24;
    definition.alignment = TextHAlignment::Right;
    definition.vertAlignment = TextVAlignment::Bottom;
    definition.fontFillColor = ColorRGB(0, 255, 0);
    definition.fontAlpha = 200;
    definition.stroke.enabled = true;
    definition.stroke.color = ColorRGB(255, 0, 0);
    // A fraction on purpose: the outline is kept in whole pixels, so 2.7 must come back as 2 and
    // not be rounded to 3.
    definition.stroke.size = 2.7f;
    definition.shadow.enabled = true;
    definition.shadow.offset = Size(2, -2);
    definition.shadow.opacity = 0.5f;
    label->setFontDefinition(definition);

    EXPECT_EQ(label->getSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(label->getSystemFontSize(), 24.0f);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Right);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Bottom);
    EXPECT_EQ(label->getTextColor(), ColorRGBA(0, 255, 0, 200));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::Outline);
    EXPECT_EQ(label->getOutlineSize(), 2.0f);
    EXPECT_TRUE(label->isShadowEnabled());
    // An opacity of 0.5 gives 0.5 x 255 = 127.5, cut off to an alpha of 127. The shadow is black
    // because the definition holds no other colour for it.
    EXPECT_EQ(label->getShadowColor(), ColorRGBA(0, 0, 0, 127));
    EXPECT_TRUE(sizeIs(label->getShadowOffset(), 2, -2));
    // The bigger size reaches the texture of a label drawn before.
    frame();
    // The stroke of 2 accounts for just 4 of the added height, so a margin of 10 is reached only
    // if the font size went up too.
    EXPECT_GT(label->getContentSize().height, small.height + 10);
    ASSERT_NE(label->getShadowSprite(), nullptr);
}

} // namespace
} // namespace tessel::test
