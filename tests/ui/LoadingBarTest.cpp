// Loading bars by pixels: a plain bar at 25 % covering the left quarter, mirrored to the right quarter
// with direction 1, a nine-slice bar's preferred size, the clamping of percents, and a bar without a
// picture.
#include "ui/LoadingBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "2d/Sprite.h"
#include "LeafWidgetTest.h"
#include "ui/Scale9Sprite.h"

namespace tessel::test {
namespace {

using ui::LoadingBar;

// Bars from bar() are in the scene but not yet drawn, so a test renders after creating one, and
// again after each change, before it reads pixels.
class LoadingBarTest : public LeafWidgetTest {
protected:
    // A 16 x 8 red picture stretched to 48 x 16 points, spanning x 8 to 56 of the surface.
    LoadingBar* bar(float percent) {
        LoadingBar* b =
            LoadingBar::create(flatImage("bar.png", 16, 8, kRed), ui::Widget::TextureResType::LOCAL, percent);
        EXPECT_NE(b, nullptr);
        // Ignore size has to be off for the bar to stretch; with it on, the bar would show the
        // picture at 16 x 8.
        b->setIgnoreSize(false);
        b->setContentSize(Size(48, 16));
        b->setPositionXY(32, 32);
        scene()->addChild(b);
        return b;
    }
};

TEST_F(LoadingBarTest, ANewBarIsFullFromTheLeftAndDrawsNothingWithoutAPicture) {
    LoadingBar* b = LoadingBar::create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPercent(), 100.0f);
    EXPECT_EQ(b->getDirection(), LoadingBar::Direction::LEFT);
    EXPECT_EQ(b->getTotalLength(), 0.0f);
    b->setPercent(40);
    EXPECT_EQ(b->getPercent(), 40.0f);
    b->setContentSize(Size(20, 20));
    b->setPositionXY(32, 32);
    scene()->addChild(b);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kWhite), 0);
    EXPECT_EQ(pixelAt(32, 32), kClear);
}

TEST_F(LoadingBarTest, PercentsAreClampedAndANaNCountsAsNothing) {
    LoadingBar* b = LoadingBar::create();
    // Each pair holds the given and the stored percent. One bar serves all rows, and from the
    // second row on the expected value differs from the one before, so a call that did nothing
    // would fail. NaN equals nothing, itself included, so storing it would fail too.
    const std::pair<float, float> rows[] = {{150.0f, 100.0f},
                                            {-5.0f, 0.0f},
                                            {25.5f, 25.5f},
                                            {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                            {std::numeric_limits<float>::infinity(), 100.0f}};
    for (const auto& [given, stored] : rows) {
        SCOPED_TRACE(given);
        b->setPercent(given);
        EXPECT_EQ(b->getPercent(), stored);
    }
}

TEST_F(LoadingBarTest, AtAQuarterAPlainBarCoversTheLeftQuarterOrMirroredTheRightOne) {
    LoadingBar* b = bar(25);
    renderScene();
    // A quarter of 48 is 12, so red fills x 8 .. 19; the clear sample at 21 leaves one pixel of
    // slack past the edge at 20.
    EXPECT_EQ(pixelsInRow(32, kRed), 12);
    EXPECT_TRUE(colourNear(pixelAt(9, 32), kRed, 2));
    EXPECT_TRUE(colourNear(pixelAt(19, 32), kRed, 2));
    EXPECT_EQ(pixelAt(21, 32), kClear);
    EXPECT_EQ(pixelsInColumn(10, kRed), 16);

    b->setDirection(LoadingBar::Direction::RIGHT);
    renderScene();
    // Mirrored, the 12 pixels are x 44 .. 55, and the clear sample at 42 lies just before them.
    EXPECT_EQ(pixelsInRow(32, kRed), 12);
    EXPECT_TRUE(colourNear(pixelAt(45, 32), kRed, 2));
    EXPECT_TRUE(colourNear(pixelAt(55, 32), kRed, 2));
    EXPECT_EQ(pixelAt(42, 32), kClear);
    EXPECT_TRUE(b->getBarRenderer()->getSprite()->isFlippedX());

    b->setPercent(100);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kRed), 48);
}

TEST_F(LoadingBarTest, ANineSliceBarSetsItsPreferredSizeToTheShownLength) {
    LoadingBar* b = bar(50);
    b->setScale9Enabled(true);
    b->setIgnoreSize(true);
    EXPECT_FALSE(b->isIgnoreSize()) << "refused while nine-slice is on";
    renderScene();
    EXPECT_EQ(b->getTotalLength(), 48.0f);
    EXPECT_TRUE(sizeIs(b->getBarRenderer()->getPreferredSize(), 24, 16));
    b->setPercent(75);
    // No render comes in between: the new percent must show in the preferred size at once, 0.75 x
    // 48 = 36, with the height still 16.
    EXPECT_TRUE(sizeIs(b->getBarRenderer()->getPreferredSize(), 36, 16));
}

TEST_F(LoadingBarTest, WithIgnoreSizeTheBarShowsItsPictureAtItsNaturalSize) {
    // No percent is given here, and all 16 pixels of the picture's width show, so the bar starts
    // full.
    LoadingBar* b = LoadingBar::create(flatImage("bar.png", 16, 8, kRed));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(sizeIs(b->getContentSize(), 16, 8));
    b->setPositionXY(32, 32);
    scene()->addChild(b);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kRed), 16);
    b->setEnabled(false);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kRed), 16) << "disabling changes nothing";
}

TEST_F(LoadingBarTest, ACloneKeepsThePictureThePercentAndTheDirection) {
    LoadingBar* model = bar(25);
    model->setDirection(LoadingBar::Direction::RIGHT);
    auto* copy = dynamic_cast<LoadingBar*>(model->clone());
    ASSERT_NE(copy, nullptr);
    // The model would cover the same pixels, so it leaves the scene before the copy is drawn.
    model->removeFromParent();
    scene()->addChild(copy);
    EXPECT_EQ(copy->getPercent(), 25.0f);
    EXPECT_EQ(copy->getDirection(), LoadingBar::Direction::RIGHT);
    renderScene();
    // A quarter of 48 points ending at x 55 also shows that the copy took over the model's size
    // and position.
    EXPECT_EQ(pixelsInRow(32, kRed), 12);
    EXPECT_TRUE(colourNear(pixelAt(55, 32), kRed, 2));
}

} // namespace
} // namespace tessel::test
