// Image views by pixels: the natural size with ignore size, stretching to a set size, nine-slice against
// ignore size, a missing picture, and cloning.
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include "LeafWidgetTest.h"
#include "support/LogCapture.h"
#include "ui/Scale9Sprite.h"

namespace tessel::test {
namespace {

using ui::ImageView;

using ImageViewTest = LeafWidgetTest;

// Counts green pixels along one row and one column to learn how large a picture is really drawn. A
// test writes a one-colour PNG, makes a view from it, puts the view at the middle of the 64 x 64
// surface and renders before it counts. The sizes the view reports are checked beside the pixels,
// since the two could disagree.
TEST_F(ImageViewTest, ThePictureShowsAtItsNaturalSizeOrStretchedToTheSetOne) {
    ImageView* view9 = ImageView::create(flatImage("pic.png", 10, 6, kGreen));
    ASSERT_NE(view9, nullptr);
    EXPECT_TRUE(sizeIs(view9->getContentSize(), 10, 6));
    view9->setPositionXY(32, 32);
    scene()->addChild(view9);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 10);
    EXPECT_EQ(pixelsInColumn(32, kGreen), 6);

    // Ignore size goes off first, so that the set size is the one used. Centred on 32, a 40 x 30
    // picture still lies wholly on the surface and no pixel is lost from the counts.
    view9->setIgnoreSize(false);
    view9->setContentSize(Size(40, 30));
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 40);
    EXPECT_EQ(pixelsInColumn(32, kGreen), 30);
    view9->setEnabled(false);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 40) << "disabling changes nothing";
}

TEST_F(ImageViewTest, NineSliceRefusesIgnoreSizeAndGivesItBackWhenOff) {
    ImageView* image = ImageView::create(flatImage("pic.png", 12, 12, kGreen));
    ASSERT_NE(image, nullptr);
    image->setScale9Enabled(true);
    image->setCapInsets(Rect(4, 4, 40, 4)); // too wide: clamped to the middle texel
    // The width 40 exceeds the picture's 12, so x = 12 / 2 = 6 and the width is 1; the height 4
    // fits, so y and height stay.
    EXPECT_TRUE(rectIs(image->getCapInsets(), 6, 4, 1, 4));
    image->setIgnoreSize(true);
    EXPECT_FALSE(image->isIgnoreSize());
    image->setContentSize(Size(50, 20));
    image->setPositionXY(32, 32);
    scene()->addChild(image);
    renderScene();
    EXPECT_TRUE(sizeIs(image->getImageRenderer()->getPreferredSize(), 50, 20));
    EXPECT_EQ(pixelsInRow(32, kGreen), 50);
    // With nine-slice off the view ignores its size again, and the 50 x 20 set in the meantime
    // gives way to the picture's own 12 x 12.
    image->setScale9Enabled(false);
    EXPECT_TRUE(image->isIgnoreSize());
    EXPECT_TRUE(sizeIs(image->getContentSize(), 12, 12));
}

TEST_F(ImageViewTest, AMissingPictureIsLoggedAndTheOldOneStays) {
    ImageView* image = ImageView::create(flatImage("pic.png", 10, 10, kGreen));
    ASSERT_NE(image, nullptr);
    LogCapture log;
    image->loadTexture(folder.file("absent.png"));
    EXPECT_TRUE(log.sawLineContaining("absent.png"));
    EXPECT_TRUE(sizeIs(image->getContentSize(), 10, 10));
    image->loadTexture("");
    EXPECT_TRUE(log.takeLines().empty()) << "an empty name is no error";
    image->loadTexture("no-such-frame", ui::Widget::TextureResType::PLIST);
    EXPECT_TRUE(log.sawLineContaining("no-such-frame"));
    // The size alone would not prove that the old picture is still there, so it is drawn after the
    // three loads that brought nothing.
    image->setPositionXY(32, 32);
    scene()->addChild(image);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 10);
}

TEST_F(ImageViewTest, ACloneDrawsThePictureAtTheSameSize) {
    ImageView* model = ImageView::create(flatImage("pic.png", 10, 10, kGreen));
    ASSERT_NE(model, nullptr);
    model->setIgnoreSize(false);
    // 30 x 20 differs from the natural 10 x 10, so a copy that lost the size or the ignore-size
    // setting would show in the counts.
    model->setContentSize(Size(30, 20));
    auto* copy = dynamic_cast<ImageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    copy->setPositionXY(32, 32);
    scene()->addChild(copy);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 30);
    EXPECT_EQ(pixelsInColumn(32, kGreen), 20);
}

} // namespace
} // namespace tessel::test
