// The loading bar reader: direction and percent of the editor's XML, and the JSON and binary defaults.
#include "editor-support/mosaic/LoadingBarReader.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "support/BinaryOptionsTree.h"
#include "ui/LoadingBar.h"

namespace tessel::test {
namespace {

using ui::LoadingBar;

// Checks the direction, percent, size and cap insets a loading bar has after its reader has run.
// Bars are built from editor XML, or created by the test and then given JSON or a binary tree. The
// inputs differ in what a missing percent means: 80 in XML, 100 in JSON, and the bar's own value
// in the binary tree.
class LoadingBarReaderTest : public ReaderTest {
protected:
    mosaic::LoadingBarReader* reader() { return mosaic::LoadingBarReader::getInstance(); }
};

TEST_F(LoadingBarReaderTest, AnyProgressTypeButLeftToRightGrowsFromTheRight) {
    struct Case {
        const char* xml;
        LoadingBar::Direction direction;
        float percent;
    };
    // A missing ProgressType leaves the bar at LEFT, but one that is present must match
    // Left_To_Right or the bar turns to RIGHT.
    const Case cases[] = {
        {"<LoadingBar/>", LoadingBar::Direction::LEFT, 80},
        {"<LoadingBar ProgressType=\"Left_To_Right\" ProgressInfo=\"35\"/>", LoadingBar::Direction::LEFT, 35},
        {"<LoadingBar ProgressType=\"Right_To_Left\"/>", LoadingBar::Direction::RIGHT, 80},
        {"<LoadingBar ProgressType=\"\"/>", LoadingBar::Direction::RIGHT, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* bar = dynamic_cast<LoadingBar*>(build(reader(), fromXml(reader(), c.xml)));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getDirection(), c.direction);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);
    }
}

TEST_F(LoadingBarReaderTest, JsonDefaultsToAFullBarAndTheBinaryTreeKeepsThePercentItHad) {
    LoadingBar* bar = LoadingBar::create(flatImage("bar.png", 16, 4, kWhite));
    bar->setIgnoreSize(false);
    reader()->setPropsFromJsonDictionary(bar, json(R"({"capInsetsX": 3})"));
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    // With no size in the JSON, the bar ends at 0 by 0 although its image is 16 by 4.
    EXPECT_TRUE(sizeIs(bar->getContentSize(), 0, 0));
    EXPECT_TRUE(rectIs(bar->getCapInsets(), 0, 0, 0, 0)) << "insets only touch a nine-slice bar";

    reader()->setPropsFromJsonDictionary(bar, json(R"({"scale9Enable": true})"));
    // The X of 3 from the first call is not remembered: this dictionary has no insets, so the
    // defaults apply.
    EXPECT_TRUE(rectIs(bar->getCapInsets(), 0, 0, 1, 1));

    using T = BinaryOptionsTree;
    BinaryOptionsTree tree({T::text("direction", "1")});
    LoadingBar* other = LoadingBar::create();
    other->setPercent(42.7f);
    reader()->setPropsFromBinary(other, tree.reader(), tree.root());
    // The percent is kept without its fraction: 42.7 becomes 42.
    EXPECT_FLOAT_EQ(other->getPercent(), 42);
    EXPECT_EQ(other->getDirection(), LoadingBar::Direction::RIGHT);
}

} // namespace
} // namespace tessel::test
