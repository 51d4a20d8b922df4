// The bitmap-font and character-map text widgets: strings kept before a font, sizes from the label, and
// the glyphs drawn centred in the widget.
#include "ui/TextBMFont.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "BMFontTestSupport.h"
#include "LeafWidgetTest.h"
#include "support/LogCapture.h"
#include "ui/TextAtlas.h"

namespace tessel::test {
namespace {

using ui::TextAtlas;
using ui::TextBMFont;

class TextBMFontTest : public LeafWidgetTest {
protected:
    // Writes the glyph page and its descriptor into the test's folder and returns the descriptor's
    // path. The descriptor names the page by its bare file name, so both files have to lie in the
    // same folder.
    std::string shapeFont() {
        EXPECT_TRUE(writePng(folder.file("shapes.png"), ShapeFont::page()));
        EXPECT_TRUE(writeText(folder.file("shapes.fnt"), ShapeFont::text("shapes.png")));
        return folder.file("shapes.fnt");
    }
};

TEST_F(TextBMFontTest, AStringBeforeAnyFontIsKeptAndSizedOnceTheFontComes) {
    TextBMFont* text = TextBMFont::create();
    ASSERT_NE(text, nullptr);
    text->setString("AB");
    EXPECT_EQ(text->getString(), "AB");
    EXPECT_TRUE(sizeIs(text->getContentSize(), 0, 0)) << "no font, no size";
    // An empty name is accepted and leaves the widget without a font. The string set earlier has
    // to survive this step too, since the real font is loaded after it.
    text->setFntFile("");
    EXPECT_EQ(text->getFntFile(), "");
    text->setFntFile(shapeFont());
    EXPECT_EQ(text->getLabelRenderer()->getLabelKind(), LabelKind::BMFont);
    const Size& label = text->getLabelRenderer()->getContentSize();
    EXPECT_GT(label.width, 0.0f);
    EXPECT_TRUE(sizeIs(text->getContentSize(), label.width, label.height));
}

TEST_F(TextBMFontTest, TheGlyphsAreDrawnAtTheWidgetsCentre) {
    TextBMFont* text = TextBMFont::create("A", shapeFont());
    ASSERT_NE(text, nullptr);
    text->setPositionXY(32, 32);
    scene()->addChild(text);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kRed), 8) << "the red square of 'A'";
}

TEST_F(TextBMFontTest, AMissingFontFileIsLoggedAndTheStringStays) {
    // The capture has to exist before create, because the missing file is logged while the widget
    // is being made. Creation still succeeds, and both the widget and its label hold the string.
    LogCapture log;
    TextBMFont* text = TextBMFont::create("AB", folder.file("absent.fnt"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(log.sawLineContaining("absent.fnt"));
    EXPECT_EQ(text->getString(), "AB");
    EXPECT_EQ(text->getLabelRenderer()->getString(), "AB");
}

TEST_F(TextBMFontTest, ACharacterMapTextShowsTheCellsOfItsCharacters) {
    SheetImage grid(30, 10);
    grid.fill(0, 0, 10, 10, kRed);
    grid.fill(10, 0, 10, 10, kGreen);
    grid.fill(20, 0, 10, 10, kBlue);
    ASSERT_TRUE(writePng(folder.file("digits.png"), grid));
    // The sheet is cut into cells of 10 x 10, numbered from the start character "0": '0' is the
    // red cell, '1' the green and '2' the blue. The string "21" takes two cells and so measures 20
    // x 10.
    TextAtlas* text = TextAtlas::create("21", folder.file("digits.png"), 10, 10, "0");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(sizeIs(text->getContentSize(), 20, 10));
    text->setPositionXY(32, 32);
    scene()->addChild(text);
    renderScene();
    // Centred on x 32, the 20-point text spans x 22 to 42. The middle of the '2' is at 27 and that
    // of the '1' at 37, while x 20 lies outside and stays clear.
    EXPECT_TRUE(colourNear(pixelAt(27, 32), kBlue, 8));
    EXPECT_TRUE(colourNear(pixelAt(37, 32), kGreen, 8));
    EXPECT_EQ(pixelAt(20, 32), kClear);

    text->setString("0");
    EXPECT_TRUE(sizeIs(text->getContentSize(), 10, 10));
    // The clone is compared after the string has shrunk to one cell, so it has to take the present
    // text and size, not those given at creation.
    auto* copy = dynamic_cast<TextAtlas*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "0");
    EXPECT_TRUE(sizeIs(copy->getContentSize(), 10, 10));
}

} // namespace
} // namespace tessel::test
