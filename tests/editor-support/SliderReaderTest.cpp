// The slider reader: the percent stored by the writer against the table's default, applied after the
// size, and the bar length of the older inputs.
#include "editor-support/mosaic/SliderReader.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "support/BinaryOptionsTree.h"
#include "ui/Slider.h"

namespace tessel::test {
namespace {

using ui::Slider;

class SliderReaderTest : public ReaderTest {
protected:
    mosaic::SliderReader* reader() { return mosaic::SliderReader::getInstance(); }
};

TEST_F(SliderReaderTest, TheWriterStoresAMissingPercentAsZeroAndTheBallFollowsTheFinalSize) {
    const std::string bar = flatImage("bar.png", 20, 4, kWhite);
    const std::string ball = flatImage("ball.png", 4, 4, kRed);
    struct Case {
        std::string xml;
        int percent;
    };
    // A missing percent and one that is not a number both end as 0; neither keeps a default from
    // the table or from the widget.
    const Case cases[] = {
        {"<Slider/>", 0},
        {"<Slider PercentInfo=\"30\"/>", 30},
        {"<Slider PercentInfo=\"abc\"/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* slider = dynamic_cast<Slider*>(build(reader(), fromXml(reader(), c.xml)));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getPercent(), c.percent);
    }
    // The Size is twice the width of the 20-pixel bar picture, so the ball's place tells which of
    // the two widths the percent was applied to.
    auto* slider = dynamic_cast<Slider*>(build(
        reader(), fromXml(reader(), tessel::joinText(
                                        "<Slider PercentInfo=\"50\"><Size X=\"40\" Y=\"4\"/><BackGroundData "
                                        "Type=\"Normal\" Path=\"",
                                        layoutName(bar), "\"/><BallNormalData Type=\"Normal\" Path=\"",
                                        layoutName(ball), "\"/></Slider>"))));
    ASSERT_NE(slider, nullptr);
    // With the anchor at the lower left corner and the slider at (0, 30), the 4-point bar has its
    // middle at y = 30 + 2 = 32. At 50 percent of 40 the ball's centre is at x = 20, the point
    // sampled below.
    slider->setAnchorPoint(Vec2(0, 0));
    slider->setPositionXY(0, 30);
    scene()->addChild(slider);
    renderScene();
    // The ball sits at half of the 40-point bar, not of the 20-pixel picture.
    EXPECT_TRUE(colourNear(pixelAt(20, 32), kRed, 8));
    // Half of the picture's 20 pixels would be x = 10, where the ball would sit if it had been
    // placed before the size was applied.
    EXPECT_FALSE(colourNear(pixelAt(10, 32), kRed, 8));
}

TEST_F(SliderReaderTest, TheOlderInputsSetALengthOnlyOnANineSliceBar) {
    struct Case {
        const char* json;
        float width;
    };
    // A nine-slice bar takes its length as its width: 120 when given and 290 when not, in both
    // cases instead of the stored 7. Without nine-slice the length is ignored and the 7 stays.
    const Case cases[] = {
        {R"({"width": 7, "height": 5, "scale9Enable": true})", 290},
        {R"({"width": 7, "height": 5, "scale9Enable": true, "length": 120})", 120},
        {R"({"width": 7, "height": 5, "length": 120})", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Slider* slider = Slider::create();
        // The size must not follow the picture here, or the stored width could not be seen in the
        // result.
        slider->setIgnoreSize(false);
        reader()->setPropsFromJsonDictionary(slider, json(c.json));
        EXPECT_FLOAT_EQ(slider->getContentSize().width, c.width);
    }
    using T = BinaryOptionsTree;
    // Numbers arrive as text in this input. The tree has neither a nine-slice flag nor a width, so
    // the length of 90 has nothing to act on, while the percent must still be read as 25.
    BinaryOptionsTree tree({T::text("length", "90"), T::text("percent", "25")});
    Slider* slider = Slider::create();
    reader()->setPropsFromBinary(slider, tree.reader(), tree.root());
    EXPECT_EQ(slider->getPercent(), 25);
    EXPECT_FLOAT_EQ(slider->getContentSize().width, 0) << "no nine-slice: the length changes nothing";
}

} // namespace
} // namespace tessel::test
