// Buttons by pixels and through touches: the zoom of a button without a pressed image as its drawn
// extent, the swap to a pressed image, the grey or disabled look, nine-slice against ignore size, cap
// insets, the title's font kinds and cloning.
#include "ui/Button.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "BMFontTestSupport.h"
#include "FontTestSupport.h"
#include "LeafWidgetTest.h"
#include "support/LogCapture.h"
#include "ui/Scale9Sprite.h"

namespace tessel::test {
namespace {

using ui::Button;

class ButtonTest : public LeafWidgetTest {
protected:
    // A 40 x 40 red button of natural size centred on the surface.
    Button* redButton(const std::string& pressed = "", const std::string& disabled = "") {
        // An empty path stands for an image the button does not have, which is how the tests
        // choose between zoom and image swap.
        Button* button = Button::createWithTextures(flatImage("normal.png", 40, 40, kRed), pressed, disabled);
        // An ASSERT returns without a value and so cannot be used in a function that returns a
        // pointer; the check is recorded and the helper goes on.
        EXPECT_NE(button, nullptr);
        // Centred at 32, the 40 pixels run from 12 to 52 on both axes. Column 14 is therefore
        // inside the button and column 11 just outside it, which the pixel checks below rely on.
        button->setPositionXY(32, 32);
        scene()->addChild(button);
        return button;
    }
};

TEST_F(ButtonTest, WithoutAPressedImageAPressZoomsTheImageAndTheTitleAtOnce) {
    Button* button = redButton();
    button->setTitleText("OK");
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kRed), 40);
    EXPECT_EQ(pixelAt(11, 32), kClear);

    // Scales are read straight after the touch, with no frame between, so a zoom run as an action
    // over time would fail here. At 1.1 the image is 44 pixels wide and runs from 10 to 54, which
    // brings column 11 inside.
    view.down(32, 32);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.1f);
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kRed), 44) << "the image grows by a tenth of its fitted scale";
    EXPECT_TRUE(colourNear(pixelAt(11, 32), kRed, 8));

    view.up(32, 32);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.0f);
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kRed), 40);
}

TEST_F(ButtonTest, AZoomStartsFromTheScaleThatFitsTheImageToTheSize) {
    Button* button = Button::createWithTextures(flatImage("small.png", 8, 8, kRed));
    ASSERT_NE(button, nullptr);
    // While ignore size is on, the button keeps the size of its image; it has to be off for the 40
    // x 20 below to hold.
    button->setIgnoreSize(false);
    button->setContentSize(Size(40, 20));
    button->setPositionXY(32, 32);
    scene()->addChild(button);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kRed), 40);
    EXPECT_EQ(pixelsInColumn(32, kRed), 20);
    view.down(32, 32);
    // The zoom is added to the fitted scale, not multiplied with it. Fitting 8 x 8 to 40 x 20
    // gives 5 and 2.5, and adding 0.1 gives 5.1 and 2.6; a factor of 1.1 would give 5.5 and 2.75.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 5.1f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 2.6f);
    view.up(32, 32);
}

TEST_F(ButtonTest, APressedImageReplacesTheNormalOneWithoutZoom) {
    Button* button = redButton(flatImage("pressed.png", 40, 40, kGreen));
    view.down(32, 32);
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kGreen), 40);
    // The normal image must be hidden and not just covered, and column 11 staying clear shows that
    // the swapped image keeps its scale.
    EXPECT_EQ(pixelsInColumn(14, kRed), 0);
    EXPECT_EQ(pixelAt(11, 32), kClear) << "no zoom";
    view.up(32, 32);
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kRed), 40);
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
}

TEST_F(ButtonTest, DisabledWithoutADisabledImageTheNormalImageTurnsGreyAndStaysShown) {
    Button* button = redButton();
    button->setEnabled(false);
    renderScene();
    const uint32_t grey = pixelAt(32, 32);
    // A pixel is packed with red in the top byte, then green, blue and alpha. Equal channels mean
    // grey, with a difference of 1 allowed for rounding; red above zero rules out black and an
    // empty pixel.
    const int r = int(grey >> 24), g = int((grey >> 16) & 0xFF), b = int((grey >> 8) & 0xFF);
    EXPECT_GT(r, 0);
    EXPECT_NEAR(r, g, 1);
    EXPECT_NEAR(g, b, 1);
    EXPECT_EQ(grey & 0xFF, 0xFFu);
    EXPECT_TRUE(button->getRendererNormal()->isVisible());

    button->setEnabled(true);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kRed, 2)) << "enabled again, the colour is back";
}

TEST_F(ButtonTest, DisabledWithADisabledImageShowsItAndTakesNoTouch) {
    Button* button = redButton("", flatImage("disabled.png", 40, 40, kBlue));
    int touches = 0;
    // Counts touch events of whatever type, so zero after a press and a release means that neither
    // was delivered.
    button->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType) { ++touches; });
    button->setEnabled(false);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kBlue, 2));
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    view.down(32, 32);
    view.up(32, 32);
    EXPECT_EQ(touches, 0);
}

TEST_F(ButtonTest, NineSliceRefusesIgnoreSizeAndGivesTheFlagBackWhenSwitchedOff) {
    Button* button = redButton();
    // Nine-slice remembers the flag it found, so the test needs it to be on beforehand; otherwise
    // getting it back at the end would prove nothing.
    ASSERT_TRUE(button->isIgnoreSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreSize());
    button->setIgnoreSize(true);
    EXPECT_FALSE(button->isIgnoreSize()) << "refused while nine-slice is on";
    button->setContentSize(Size(60, 20));
    renderScene();
    // Nine-slice stretches the image through its preferred size, so the 40 x 40 image is drawn as
    // 60 x 20.
    EXPECT_TRUE(sizeIs(button->getRendererNormal()->getPreferredSize(), 60, 20));
    EXPECT_EQ(pixelsInRow(32, kRed), 60);
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreSize());
    // With the flag back on, the size set by hand is dropped and the image's own 40 x 40 returns.
    EXPECT_TRUE(sizeIs(button->getContentSize(), 40, 40));
}

// Each axis is clamped on its own against the 40 x 40 image. A width of 50 does not fit, so x
// becomes the middle, 20, and the width 1, while y and height stay 5 and 10. The rows share one
// button, so a later call must start from the insets it is given and not from the earlier clamped
// ones.
TEST_F(ButtonTest, CapInsetsAreClampedToEachImage) {
    Button* button = redButton();
    struct Row {
        const char* name;
        Rect insets;
        Rect expected;
    };
    const Row rows[] = {
        {"inside", Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
        {"too wide", Rect(0, 5, 50, 10), Rect(20, 5, 1, 10)},
        {"too high", Rect(5, 0, 10, 50), Rect(5, 20, 10, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        button->setCapInsets(row.insets);
        const Rect& got = button->getCapInsetsNormalRenderer();
        EXPECT_TRUE(rectIs(got, row.expected.origin.x, row.expected.origin.y, row.expected.size.width,
                           row.expected.size.height));
        EXPECT_TRUE(rectIs(button->getCapInsetsPressedRenderer(), 0, 0, 0, 0))
            << "no pressed image: nothing to keep";
    }
}

TEST_F(ButtonTest, TheTitleFontNameChoosesTheFontKind) {
    Button* button = redButton();
    button->setTitleText("AB");
    writePng(folder.file("shapes.png"), ShapeFont::page());
    writeText(folder.file("shapes.fnt"), ShapeFont::text("shapes.png"));
    // The same description under an upper-case name, so the extension has to be matched without
    // regard to case.
    writeText(folder.file("SHAPES.FNT"), ShapeFont::text("shapes.png"));
    writePng(folder.file("menu.fnt.png"), ShapeFont::page());
    struct Row {
        std::string name;
        LabelKind kind;
    };
    const Row rows[] = {
        {folder.file("shapes.fnt"), LabelKind::BMFont},
        {folder.file("SHAPES.FNT"), LabelKind::BMFont},
        {kDejaVuSans, LabelKind::TTF},
        {"Some Family", LabelKind::SystemFont},
        {folder.file("menu.fnt.png"), LabelKind::SystemFont}, // ".fnt" inside a name is no extension
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log; // a picture given as a font fails with a log line
        button->setTitleFontName(row.name);
        Label* title = button->getTitleRenderer();
        // Asked for its effect and not its result: the kind is read after the label has worked on
        // its text with the new font.
        title->getContentSize(); // lays the text out
        EXPECT_EQ(title->getLabelKind(), row.kind);
        EXPECT_EQ(button->getTitleText(), "AB") << "the text survives the change";
    }
    button->setTitleFontName(folder.file("shapes.fnt"));
    const Size before = button->getTitleRenderer()->getContentSize();
    // The new size is stored and given back by the getter, yet the measured label must not change.
    // The size before is copied, since a reference could follow a later layout.
    button->setTitleFontSize(40);
    EXPECT_TRUE(sizeIs(button->getTitleRenderer()->getContentSize(), before.width, before.height))
        << "a bitmap title keeps its glyph size";
    EXPECT_EQ(button->getTitleFontSize(), 40.0f);
}

TEST_F(ButtonTest, WithoutImagesAButtonWithATitleTakesTheTitlesSize) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleRenderer(), nullptr);
    button->setTitleText("");
    EXPECT_EQ(button->getTitleRenderer(), nullptr) << "an empty title makes no label";
    button->setTitleFontName(kDejaVuSans);
    button->setTitleFontSize(20.7f);
    // The fraction is dropped and not rounded: 20.7 becomes 20, not 21.
    EXPECT_EQ(button->getTitleFontSize(), 20.0f);
    button->setTitleText("Go");
    const Size& title = button->getTitleRenderer()->getContentSize();
    EXPECT_GT(title.width, 0.0f);
    // No image gives the button a size here, so the title's measured size becomes the content
    // size.
    EXPECT_TRUE(sizeIs(button->getContentSize(), title.width, title.height));
    EXPECT_EQ(button->getTitleFontName(), kDejaVuSans);
}

TEST_F(ButtonTest, AMissingImageIsLoggedAndLeavesTheButtonEmpty) {
    LogCapture log;
    // The path lies in the test's folder but nothing was written there. Creation still returns a
    // button, so a caller cannot detect a missing image by a null result.
    Button* button = Button::createWithTextures(folder.file("missing.png"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(log.sawLineContaining("missing.png"));
    EXPECT_TRUE(sizeIs(button->getContentSize(), 0, 0));
    EXPECT_EQ(button->getRendererNormal()->getSprite(), nullptr);
    button->setEnabled(false); // no grey state for an image never loaded
    EXPECT_EQ(button->getRendererNormal()->getState(), ui::Scale9Sprite::State::NORMAL);
}

TEST_F(ButtonTest, ACloneDrawsLikeItsModel) {
    Button* model = redButton(flatImage("pressed.png", 40, 40, kGreen));
    model->setTitleText("Hi");
    model->setTitleFontName(kDejaVuSans);
    model->setTitleColor(ColorRGB(1, 2, 3));
    // The clone is taken while the model is still in the scene, and the cast gives null if the
    // copy is not a button.
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    // The model leaves the scene so that the pixels and the touch below can come from the copy
    // alone. It may be destroyed by this, so it is not used again.
    model->removeFromParent();
    scene()->addChild(copy);
    EXPECT_EQ(copy->getTitleText(), "Hi");
    EXPECT_EQ(copy->getTitleFontName(), kDejaVuSans);
    EXPECT_EQ(copy->getTitleColor(), ColorRGB(1, 2, 3));
    renderScene();
    // The copy was never placed by hand; 40 red pixels in column 14 show that it took the model's
    // position along with its image.
    EXPECT_EQ(pixelsInColumn(14, kRed), 40);
    view.down(32, 32);
    renderScene();
    EXPECT_EQ(pixelsInColumn(14, kGreen), 40);
    view.up(32, 32);
}

} // namespace
} // namespace tessel::test
