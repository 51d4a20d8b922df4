// Sliders through touches and by pixels: the percent a touch on the bar gives, the events of a press,
// a drag, a release and a cancel, the clamping of percents, the progress picture cut at 30 %, and the
// ball's pressed look.
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "LeafWidgetTest.h"
#include "ui/Scale9Sprite.h"

namespace tessel::test {
namespace {

using ui::Slider;
using Event = Slider::EventType;

// A target-and-member-function listener, registered through addEventListenerSlider. It keeps the
// codes as ints so that they compare with plain lists of numbers.
class PercentListener : public Ref {
public:
    void onPercent(Ref*, Event type) { codes.push_back(int(type)); }
    std::vector<int> codes;
};

class SliderTest : public LeafWidgetTest {
protected:
    // A red 50 x 10 bar with a green progress picture, centred on the surface: the bar spans x 7 to 57.
    Slider* slider() {
        // No ball picture is loaded here, so the pixel counts see just the red bar and the green
        // progress. A test that needs a visible ball loads one itself.
        Slider* s = Slider::create();
        EXPECT_NE(s, nullptr);
        s->loadBarTexture(flatImage("bar.png", 50, 10, kRed));
        s->loadProgressBarTexture(flatImage("progress.png", 50, 10, kGreen));
        s->setPositionXY(32, 32);
        scene()->addChild(s);
        renderScene(); // fits the bar: its length is known from here on
        return s;
    }
};

TEST_F(SliderTest, PercentsAreClampedToTheRange) {
    Slider* s = slider();
    EXPECT_EQ(s->getPercent(), 0);
    EXPECT_EQ(s->getMaxPercent(), 100);
    // Values past either end are pulled to that end, 150 to 100 and -3 to 0, while the ends
    // themselves and values between them are stored unchanged.
    const std::pair<int, int> rows[] = {{150, 100}, {-3, 0}, {30, 30}, {100, 100}, {0, 0}};
    for (const auto& [given, stored] : rows) {
        SCOPED_TRACE(given);
        s->setPercent(given);
        EXPECT_EQ(s->getPercent(), stored);
    }
}

TEST_F(SliderTest, ATouchOnTheBarMovesTheBallAndReportsEachStep) {
    Slider* s = slider();
    std::vector<int> typed;
    std::vector<int> generic;
    s->addEventListener([&](Ref*, Event type) { typed.push_back(int(type)); });
    s->setEventCallback([&](Ref*, int code) { generic.push_back(code); });
    // The slider is given the address of this local, so it has to stay in scope until the last
    // touch of the test.
    PercentListener old;
    s->addEventListenerSlider(&old,
                              static_cast<Slider::SEL_SlidPercentChangedEvent>(&PercentListener::onPercent));

    // The bar starts at x 7, so a touch at 22 lies 15 points along it, and 15 / 50 gives 30 %. The
    // press reports code 1 alone, although the percent went from 0 to 30.
    view.down(22, 32); // 15 of the bar's 50 points
    EXPECT_EQ(s->getPercent(), 30);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 15.0f);
    EXPECT_EQ(typed, (std::vector<int>{1}));
    view.move(32, 32);
    EXPECT_EQ(s->getPercent(), 50);
    // The release is at the point of the last move, yet it reports a change, code 0, before its
    // own code 2. The full list is therefore 1 for the press, 0 for the move, then 0 and 2.
    view.up(32, 32);
    EXPECT_EQ(typed, (std::vector<int>{1, 0, 0, 2}));
    EXPECT_EQ(generic, (std::vector<int>{0, 0, 0, 0})) << "the generic callback always gets code 0";
    EXPECT_EQ(old.codes, (std::vector<int>{0, 0, 0, 0}));

    typed.clear();
    view.down(22, 32);
    // Unlike a release, a cancel adds no change code in front: 3 follows the press directly.
    view.cancel(22, 32);
    EXPECT_EQ(typed, (std::vector<int>{1, 3}));
}

TEST_F(SliderTest, DraggingPastEitherEndStopsAtThatEnd) {
    Slider* s = slider();
    view.down(32, 32);
    // Once the press has claimed the touch, moves outside the bar still count: x 0 lies left of
    // its start at 7 and gives 0 %, x 63 lies right of its end at 57 and gives 100 %.
    view.move(0, 32);
    EXPECT_EQ(s->getPercent(), 0);
    view.move(63, 32);
    EXPECT_EQ(s->getPercent(), 100);
    view.up(63, 32);
}

TEST_F(SliderTest, ATouchOffTheBarAndTheBallIsNotClaimed) {
    Slider* s = slider();
    std::vector<int> typed;
    s->addEventListener([&](Ref*, Event type) { typed.push_back(int(type)); });
    // The bar is 10 points high around y 32, so it spans y 27 to 37, and a touch at y 50 misses
    // it.
    view.down(32, 50);
    view.up(32, 50);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(s->getPercent(), 0);
}

TEST_F(SliderTest, AtThirtyPercentTheProgressShowsTheLeftThirtyPercentOfItsPicture) {
    Slider* s = slider();
    s->setPercent(30);
    renderScene();
    // 30 % of 50 points is 15, so green covers x 7 to 22 and the remaining 35 pixels stay red.
    // That is why x 8 is green and x 23, just past the cut, is red.
    EXPECT_EQ(pixelsInRow(32, kGreen), 15);
    EXPECT_EQ(pixelsInRow(32, kRed), 35);
    EXPECT_TRUE(colourNear(pixelAt(8, 32), kGreen, 2));
    EXPECT_TRUE(colourNear(pixelAt(23, 32), kRed, 2));
    const Rect& shown = s->getProgressBarRenderer()->getSprite()->getTextureRect();
    // The picture is cut through its texture rectangle, not squeezed: the rectangle is 15 wide,
    // starts at x 0 and keeps the full height of 10. The next check packs the origin and the
    // height into one Size to reuse sizeIs.
    EXPECT_NEAR(shown.size.width, 15.0f, 1e-4f);
    EXPECT_TRUE(sizeIs(Size(shown.origin.x, shown.size.height), 0, 10));
}

TEST_F(SliderTest, ANineSliceProgressStretchesToTheBallAndRefusesIgnoreSize) {
    Slider* s = slider();
    s->setScale9Enabled(true);
    s->setCapInsets(Rect(2, 2, 46, 6)); // corners of 2 points, so that 20 points are only edges and centre
    s->setIgnoreSize(true);
    EXPECT_FALSE(s->isIgnoreSize());
    s->setContentSize(Size(40, 10));
    s->setPercent(50);
    renderScene();
    // Half of the 40-point bar is 20. In nine-slice mode the progress sprite is resized to that
    // width instead of having its texture rectangle cut.
    EXPECT_TRUE(sizeIs(s->getProgressBarRenderer()->getPreferredSize(), 20, 10));
    EXPECT_EQ(pixelsInRow(32, kGreen), 20);
    EXPECT_EQ(pixelsInRow(32, kRed), 20);
    s->setScale9Enabled(false);
    EXPECT_TRUE(s->isIgnoreSize());
}

TEST_F(SliderTest, PressingTheBallGrowsItUnlessThereIsAPressedBall) {
    Slider* s = slider();
    s->loadSlidBallTextures(flatImage("ball.png", 6, 6, kBlue));
    // At 0 % the ball sits at the bar's left end, x 7. With no pressed picture loaded, the press
    // shows as a scale of 1.1, which the release takes back.
    view.down(7, 32);
    EXPECT_FLOAT_EQ(s->getSlidBallNormalRenderer()->getScaleX(), 1.1f);
    view.up(7, 32);
    EXPECT_FLOAT_EQ(s->getSlidBallNormalRenderer()->getScaleX(), 1.0f);

    s->loadSlidBallTexturePressed(flatImage("ball-down.png", 6, 6, kYellow));
    // With a pressed picture the two balls swap visibility. The ball is 6 points wide around x 7,
    // so it covers x 4 to 10 and the pixel at x 8 shows yellow over the bar.
    view.down(7, 32);
    EXPECT_FALSE(s->getSlidBallNormalRenderer()->isVisible());
    EXPECT_TRUE(s->getSlidBallPressedRenderer()->isVisible());
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(8, 32), kYellow, 2));
    view.up(7, 32);
}

} // namespace
} // namespace tessel::test
