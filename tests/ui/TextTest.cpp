// The text widget: its remembered font against its label's, fonts by name, refitting only after a real
// change, wrapping and scaling into a set size, and the grow-while-pressed look through touches.
#include "ui/Text.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "FontTestSupport.h"
#include "LeafWidgetTest.h"

namespace tessel::test {
namespace {

using ui::Text;
using ui::TextFontKind;

using TextTest = LeafWidgetTest;

TEST_F(TextTest, ANewTextRemembersItsFontButItsLabelKeepsTheLabelDefaults) {
    // Without a font argument the widget's remembered name and size are not passed to the label,
    // so the two disagree: Thonburi at 10 against Helvetica at 12. Code that needs the font really
    // drawn has to ask the label.
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getLabelRenderer()->getSystemFontName(), "Helvetica");
    EXPECT_EQ(text->getLabelRenderer()->getSystemFontSize(), 12.0f);

    // Naming a font at creation passes it on, and from then on widget and label agree.
    Text* made = Text::create("hi", "Thonburi", 14);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLabelRenderer()->getSystemFontName(), "Thonburi");
    EXPECT_EQ(made->getLabelRenderer()->getSystemFontSize(), 14.0f);
}

TEST_F(TextTest, AnExistingFileIsATrueTypeFontAndAnyOtherNameASystemFont) {
    // The font kind follows from the name: kDejaVuSans is the path of an existing file, so the
    // text is drawn as TTF and the size goes into the label's TTF configuration.
    Text* text = Text::create("Ab", kDejaVuSans, 16);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFontKind(), TextFontKind::TTF);
    EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 16.0f);
    // Held by value, since the widget's size changes below and has to be compared with this one.
    const Size ttf = text->getContentSize();
    EXPECT_GT(ttf.width, 0.0f);
    text->setFontSize(32);
    EXPECT_GT(text->getContentSize().width, ttf.width) << "the size reaches the TTF font";

    // No file has this name, so it is taken as a system font. The widget's kind changes at once,
    // but the label's kind is checked after a layout pass, which the size query below brings
    // about.
    text->setFontName("DejaVu Sans");
    EXPECT_EQ(text->getFontKind(), TextFontKind::SYSTEM);
    text->getLabelRenderer()->getContentSize(); // lays the text out
    EXPECT_EQ(text->getLabelRenderer()->getLabelKind(), LabelKind::SystemFont)
        << "leaving a TTF file refreshes the system font";
    EXPECT_EQ(text->getString(), "Ab");
}

TEST_F(TextTest, TheSameStringTwiceRefitsNothing) {
    Text* text = Text::create("same", kDejaVuSans, 12);
    ASSERT_NE(text, nullptr);
    scene()->addChild(text);
    renderScene();
    // The scale of 3 serves as a marker. Refitting the label would set it back to 1, so finding 3
    // after the same string shows that no refit ran, and finding 1 after "other" shows that one
    // did.
    text->getLabelRenderer()->setScale(3.0f);
    text->setString("same");
    renderScene();
    EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 3.0f) << "no refit";
    text->setString("other");
    renderScene();
    EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 1.0f);
}

TEST_F(TextTest, WithoutIgnoreSizeTheTextWrapsInsideTheSizeAndFillsIt) {
    Text* text = Text::create("one two three four", kDejaVuSans, 12);
    ASSERT_NE(text, nullptr);
    // Measured while the widget still ignores its size, so this is the text on one line. It is the
    // reference for getAutoRenderSize below.
    const Size natural = text->getContentSize();
    text->setIgnoreSize(false);
    text->setContentSize(Size(40, 60));
    text->setPositionXY(32, 32);
    scene()->addChild(text);
    renderScene();
    Label* label = text->getLabelRenderer();
    EXPECT_TRUE(sizeIs(label->getDimensions(), 40, 60));
    EXPECT_GT(label->getStringNumLines(), 1);
    // Wrapping leaves the label with its own content size, and a scale for each axis then
    // stretches it to the widget: scale times label size has to give 40 across and 60 up.
    EXPECT_FLOAT_EQ(label->getScaleX() * label->getContentSize().width, 40.0f);
    EXPECT_FLOAT_EQ(label->getScaleY() * label->getContentSize().height, 60.0f);
    // Measuring the unwrapped text means lifting the 40 x 60 limit for a moment. The limit has to
    // be back afterwards, or the next drawing would lose its wrapping.
    EXPECT_TRUE(sizeIs(text->getAutoRenderSize(), natural.width, natural.height));
    EXPECT_TRUE(sizeIs(label->getDimensions(), 40, 60)) << "measured, then set back";

    // With no text there is nothing to stretch, so the scale stays at 1 and is not worked out from
    // the label's size.
    Text* empty = Text::create("", kDejaVuSans, 12);
    empty->setIgnoreSize(false);
    empty->setContentSize(Size(40, 60));
    scene()->addChild(empty);
    renderScene();
    EXPECT_EQ(empty->getLabelRenderer()->getScaleX(), 1.0f);
}

TEST_F(TextTest, APressedTextWithTouchScaleGrowsByHalfItsScale) {
    Text* text = Text::create("press", kDejaVuSans, 12);
    ASSERT_NE(text, nullptr);
    text->setTouchEnabled(true);
    text->setTouchScaleChangeEnabled(true);
    text->setPositionXY(32, 32);
    scene()->addChild(text);
    // Drawing once first lets the label be fitted, so that the scale of 1 it starts from is
    // settled before the press changes it.
    renderScene();
    view.down(32, 32);
    // The press adds half to the label's scale, 1 + 0.5 = 1.5, and the release brings it back to
    // 1. The label carries the change, not the widget.
    EXPECT_FLOAT_EQ(text->getLabelRenderer()->getScaleX(), 1.5f);
    view.up(32, 32);
    EXPECT_FLOAT_EQ(text->getLabelRenderer()->getScaleX(), 1.0f);
    // The disabled look must not leave the label enlarged either.
    text->setEnabled(false);
    EXPECT_FLOAT_EQ(text->getLabelRenderer()->getScaleX(), 1.0f);
}

TEST_F(TextTest, AnOutlineWidensTheTextAndTheWidgetAndAShadowLeavesTheSizeAlone) {
    Text* text = Text::create("Wide", kDejaVuSans, 16);
    ASSERT_NE(text, nullptr);
    const Size plain = text->getContentSize();
    // The shadow is drawn beside the glyphs and does not count towards the size, so a widget with
    // a shadow takes the same room in a layout as one without.
    text->enableShadow(ColorRGBA(0, 0, 255, 128), Size(3, -3));
    Label* label = text->getLabelRenderer();
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), ColorRGBA(0, 0, 255, 128));
    EXPECT_TRUE(sizeIs(label->getShadowOffset(), 3, -3));
    EXPECT_TRUE(sizeIs(text->getContentSize(), plain.width, plain.height));

    // The outline is part of the TTF configuration, so the glyphs themselves grow wider. The
    // widget has to take over the label's new size, or its touch area and its place in a layout
    // would be too small.
    text->enableOutline(ColorRGBA(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    EXPECT_GT(text->getContentSize().width, plain.width);
    EXPECT_TRUE(
        sizeIs(text->getContentSize(), label->getContentSize().width, label->getContentSize().height));
}

TEST_F(TextTest, ACloneHasTheSameFontTextColourAndArea) {
    Text* model = Text::create("copy", kDejaVuSans, 18);
    ASSERT_NE(model, nullptr);
    model->setTextColor(ColorRGBA(10, 20, 30, 40));
    model->setTextHorizontalAlignment(TextHAlignment::Center);
    // The area goes in after the font and the text, so the clone has to reproduce a wrapped text
    // with its area and not just the string. Comparing the content sizes at the end covers all of
    // these together.
    model->setTextAreaSize(Size(50, 30));
    auto* copy = dynamic_cast<Text*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "copy");
    EXPECT_EQ(copy->getFontKind(), TextFontKind::TTF);
    EXPECT_EQ(copy->getFontSize(), 18.0f);
    EXPECT_EQ(copy->getTextColor(), ColorRGBA(10, 20, 30, 40));
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_TRUE(sizeIs(copy->getTextAreaSize(), 50, 30));
    EXPECT_TRUE(
        sizeIs(copy->getContentSize(), model->getContentSize().width, model->getContentSize().height));
}

} // namespace
} // namespace tessel::test
