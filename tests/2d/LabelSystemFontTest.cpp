// System-font labels: the whole text as one texture from the platform's text renderer, drawn as the
// renderer's own bitmap for the same request, and the fonts of the original design falling back to an
// installed one.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "SpriteTestSupport.h"
#include "base/Data.h"
#include "platform/Device.h"

namespace tessel::test {
namespace {

// Draws labels made with a system font on the test surface and reads the pixels back. One test
// asks the device for a bitmap with the label's own font definition and compares the whole surface
// with it; the others check that three further font names still give a text of plausible size, and
// that a new colour replaces the drawn bitmap. The scene has to be rendered before pixels are
// read.
class LabelSystemFontTest : public SpriteSceneTest {};

TEST_F(LabelSystemFontTest, TheTextSpriteShowsTheDeviceBitmapOfTheSameDefinition) {
    Label* label = Label::createWithSystemFont("Hi!", "DejaVu Sans", 16);
    ASSERT_NE(label, nullptr);
    label->setTextColor(ColorRGBA(255, 200, 0, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPositionXY(3, 5);
    scene()->addChild(label);
    renderScene();
    const RgbaPixels actual = readPixels(0, 0, kSurface, kSurface);
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(label->getLabelKind(), LabelKind::SystemFont);
    EXPECT_EQ(label->getLetter(0), nullptr);

    const FontDefinition definition = label->makeFontDefinition();
    EXPECT_EQ(definition.fontName, "DejaVu Sans");
    EXPECT_EQ(definition.fontSize, 16);
    EXPECT_EQ(definition.fontFillColor, ColorRGB(255, 200, 0));
    int width = 0, height = 0;
    bool premultiplied = false;
    const Data bitmap = Device::getTextureDataForText("Hi!", definition, Device::TextAlign::TopLeft, width,
                                                      height, premultiplied);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_TRUE(sizeIs(label->getContentSize(), float(width), float(height)));
    RgbaPixels expected = RgbaPixels::filled(kSurface, kSurface, 0);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Row 0 of the bitmap is its top line while surface rows count upwards, so the rows
            // are flipped: with a height of 20, row 0 goes to y = 24 and row 19 to y = 5, the
            // label's position.
            const int y = 5 + height - 1 - row;
            const unsigned char* from = bitmap.getBytes() + (size_t(row) * size_t(width) + size_t(x)) * 4;
            unsigned char* to = expected.bytes.data() + (size_t(y) * kSurface + size_t(3 + x)) * 4;
            // The bytes are copied without blending, which fits a source factor of one over a
            // background of zero. No bound is checked, so the text must fit on the surface from
            // (3, 5).
            for (int c = 0; c < 4; ++c) {
                to[c] = from[c];
            }
        }
    }
    EXPECT_TRUE(pixelsMatch(actual, expected, 2));
}

TEST_F(LabelSystemFontTest, TheDesignsFontNamesFallBackToAnInstalledFont) {
    for (const char* name : {"Helvetica", "Thonburi", "Marker Felt"}) {
        Label* label = Label::createWithSystemFont("Ag", name, 14);
        ASSERT_NE(label, nullptr);
        const Size size = label->getContentSize();
        EXPECT_GT(size.width, 8.0f) << name;
        EXPECT_GE(size.height, 14.0f) << name;
        ASSERT_NE(label->getTextSprite(), nullptr) << name;
    }
}

TEST_F(LabelSystemFontTest, AColourChangeRendersTheTextAgain) {
    Label* label = Label::createWithSystemFont("I", "DejaVu Sans", 20);
    label->setAnchorPoint(Vec2(0, 0));
    scene()->addChild(label);
    renderScene();
    Sprite* first = label->getTextSprite();
    ASSERT_NE(first, nullptr);
    label->setTextColor(ColorRGBA(0, 255, 0, 255));
    renderScene();
    ASSERT_NE(label->getTextSprite(), nullptr);
    const RgbaPixels pixels = readPixels(0, 0, kSurface, kSurface);
    int green = 0, red = 0;
    for (int y = 0; y < kSurface; ++y) {
        for (int x = 0; x < kSurface; ++x) {
            // Red sits in the top byte and green in the one below; each comparison adds 0 or 1. A
            // pixel of a white glyph would raise both counters, so a white bitmap left on screen
            // could not pass.
            green += (pixels.at(x, y) >> 16 & 0xFF) > 200;
            red += (pixels.at(x, y) >> 24) > 100;
        }
    }
    EXPECT_GT(green, 10);
    EXPECT_EQ(red, 0);
}

} // namespace
} // namespace tessel::test
