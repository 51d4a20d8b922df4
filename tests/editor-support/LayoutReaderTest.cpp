// The panel readers: background colours by panel class in JSON, the binary tree's black defaults, the
// nine-slice size of a table, and the scroll and list views' directions, gravities and inner sizes.
#include "editor-support/mosaic/LayoutReader.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ListViewReader.h"
#include "editor-support/mosaic/PageViewReader.h"
#include "editor-support/mosaic/ScrollViewReader.h"
#include "support/BinaryOptionsTree.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

namespace tessel::test {
namespace {

using ui::Layout;
using ui::ListView;
using ui::ScrollView;

using LayoutReaderTest = ReaderTest;

::testing::AssertionResult colourIs(const ColorRGB& actual, uint8_t r, uint8_t g, uint8_t b) {
    if (actual.r == r && actual.g == g && actual.b == b) {
        return ::testing::AssertionSuccess();
    }
    // The channels are uint8_t, which a stream prints as characters, so each is cast to int to
    // make the message readable.
    return ::testing::AssertionFailure()
           << "colour (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), expected ("
           << int(r) << ", " << int(g) << ", " << int(b) << ")";
}

TEST_F(LayoutReaderTest, JsonPanelsTakeTheBackgroundColoursOfTheirClass) {
    struct Case {
        const char* kind;
        // A plain function pointer: Layout::create fits as it is, while the other classes need a
        // captureless lambda whose cast makes the return type exactly Layout*.
        Layout* (*make)();
        // Held by the common protocol, so that one loop body drives four different readers.
        mosaic::WidgetReaderProtocol* reader;
        ColorRGB solid;
    };
    const Case cases[] = {
        {"page view", [] { return static_cast<Layout*>(ui::PageView::create()); },
         mosaic::PageViewReader::getInstance(), ColorRGB(150, 150, 100)},
        {"list view", [] { return static_cast<Layout*>(ListView::create()); },
         mosaic::ListViewReader::getInstance(), ColorRGB(150, 150, 255)},
        {"scroll view", [] { return static_cast<Layout*>(ScrollView::create()); },
         mosaic::ScrollViewReader::getInstance(), ColorRGB(255, 150, 100)},
        {"panel", &Layout::create, mosaic::LayoutReader::getInstance(), ColorRGB(150, 200, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Layout* panel = c.make();
        // An empty object leaves every value to the reader's defaults, which is where the solid
        // colour of each class shows.
        c.reader->setPropsFromJsonDictionary(panel, json("{}"));
        EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
        EXPECT_EQ(panel->getBackGroundColorOpacity(), 100);
        EXPECT_TRUE(colourIs(panel->getBackGroundColor(), c.solid.r, c.solid.g, c.solid.b));
        // The JSON default for the gradient direction points down by a half; the binary test below
        // expects 0 for the same missing value.
        EXPECT_FLOAT_EQ(panel->getBackGroundColorVector().y, -0.5f);
    }
}

TEST_F(LayoutReaderTest, TheBinaryTreeWithoutColourKeysPaintsBlackAndKeepsTheOpacity) {
    using T = BinaryOptionsTree;
    // Only a colour type and an image node are given. The type 2 must come out as GRADIENT, and
    // everything else checked below is either a default or a value the panel had before.
    BinaryOptionsTree tree({T::text("colorType", "2"), T::node("backGroundImageData", {"x"})});
    Layout* panel = Layout::create();
    // The opacity and the layout type are set beforehand to tell what the reader keeps from what
    // it overwrites: 77 survives, while VERTICAL goes back to ABSOLUTE.
    panel->setBackGroundColorOpacity(77);
    panel->setLayoutType(Layout::Type::VERTICAL);
    mosaic::LayoutReader::getInstance()->setPropsFromBinary(panel, tree.reader(), tree.root());
    EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_TRUE(colourIs(panel->getBackGroundStartColor(), 0, 0, 0));
    EXPECT_TRUE(colourIs(panel->getBackGroundColor(), 0, 0, 0));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 77);
    EXPECT_FLOAT_EQ(panel->getBackGroundColorVector().y, 0.0f);
    EXPECT_EQ(panel->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(panel->getBackGroundImageFileName(), "") << "a resource node of one child names no image";
}

TEST_F(LayoutReaderTest, ANineSlicePanelTakesItsSizeFromItsOwnField) {
    const std::string image = flatImage("panel.png", 16, 16, kBlue);
    auto* panel = dynamic_cast<Layout*>(build(
        mosaic::PageViewReader::getInstance(),
        fromXml(
            mosaic::PageViewReader::getInstance(),
            tessel::joinText(
                "<PageView Scale9Enable=\"True\" Scale9OriginX=\"4\" Scale9OriginY=\"4\" Scale9Width=\"8\" "
                "Scale9Height=\"8\" ComboBoxIndex=\"1\" BackColorAlpha=\"128\"><Size X=\"300\" Y=\"200\"/>"
                "<FileData Type=\"Normal\" Path=\"",
                image, "\"/><SingleColor R=\"1\" G=\"2\" B=\"3\"/></PageView>"))));
    // A dynamic_cast of null gives null, so this one check covers a failed build as well as a
    // widget of another class.
    ASSERT_NE(dynamic_cast<ui::PageView*>(panel), nullptr);
    // The size comes from the Size element even with nine-slice on, not from the 16 by 16 image.
    EXPECT_TRUE(sizeIs(panel->getContentSize(), 300, 200));
    // The centre starts at 4 and is 8 wide, so it ends at 12 and leaves a border of 4 on each side
    // of the 16 pixel image.
    EXPECT_TRUE(rectIs(panel->getBackGroundImageCapInsets(), 4, 4, 8, 8));
    EXPECT_TRUE(colourIs(panel->getBackGroundColor(), 1, 2, 3));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
}

TEST_F(LayoutReaderTest, ScrollAndListViewsReadTheirDirectionsAndGravities) {
    mosaic::ScrollViewReader* scrollReader = mosaic::ScrollViewReader::getInstance();
    struct ScrollCase {
        const char* xml;
        ScrollView::Direction direction;
        float innerHeight;
    };
    // A missing direction and an unknown word such as Sideways both give NONE. Without an
    // InnerNodeSize the inner height is 300, well above the view's own 40; the middle row gives 90
    // and gets it.
    const ScrollCase scrollCases[] = {
        {"<ScrollView><Size X=\"50\" Y=\"40\"/></ScrollView>", ScrollView::Direction::NONE, 300},
        {"<ScrollView ScrollDirectionType=\"Vertical_Horizontal\"><InnerNodeSize Width=\"60\" Height=\"90\"/>"
         "<Size X=\"50\" Y=\"40\"/></ScrollView>",
         ScrollView::Direction::BOTH, 90},
        {"<ScrollView ScrollDirectionType=\"Sideways\"><Size X=\"50\" Y=\"40\"/></ScrollView>",
         ScrollView::Direction::NONE, 300},
    };
    for (const ScrollCase& c : scrollCases) {
        SCOPED_TRACE(c.xml);
        auto* view = dynamic_cast<ScrollView*>(build(scrollReader, fromXml(scrollReader, c.xml)));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getDirection(), c.direction);
        EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, c.innerHeight);
        // None of the texts mentions bouncing, so it must be off after the reader has run.
        EXPECT_FALSE(view->isBounceEnabled());
        // The inner size must not leak into the view's own: the middle row has an inner 60 by 90
        // and still measures 50 by 40.
        EXPECT_TRUE(sizeIs(view->getContentSize(), 50, 40));
    }

    mosaic::ListViewReader* listReader = mosaic::ListViewReader::getInstance();
    struct ListCase {
        const char* xml;
        ScrollView::Direction direction;
        ListView::Gravity gravity;
        float margin;
    };
    // The gravity is written in the attribute across the list's direction: the vertical row uses
    // HorizontalType and the last, horizontal row uses VerticalType. With neither given, the list
    // is horizontal with gravity TOP and no margin.
    const ListCase listCases[] = {
        {"<ListView/>", ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP, 0},
        {"<ListView DirectionType=\"Vertical\" HorizontalType=\"Align_Right\" ItemMargin=\"12\"/>",
         ScrollView::Direction::VERTICAL, ListView::Gravity::RIGHT, 12},
        {"<ListView VerticalType=\"Align_VerticalCenter\"/>", ScrollView::Direction::HORIZONTAL,
         ListView::Gravity::CENTER_VERTICAL, 0},
    };
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.xml);
        auto* list = dynamic_cast<ListView*>(build(listReader, fromXml(listReader, c.xml)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDirection(), c.direction);
        EXPECT_EQ(list->getGravity(), c.gravity);
        EXPECT_FLOAT_EQ(list->getItemsMargin(), c.margin);
    }

    ListView* fromJson = ListView::create();
    // The direction is written as a floating-point number and the gravity as an integer; both must
    // end as enum values.
    listReader->setPropsFromJsonDictionary(fromJson, json(R"({"direction": 1.0, "gravity": 2})"));
    EXPECT_EQ(fromJson->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(fromJson->getGravity(), ListView::Gravity::CENTER_HORIZONTAL);
    ScrollView* scroll = ScrollView::create();
    // A fraction is cut off, not rounded: 2.7 counts as 2 and gives HORIZONTAL.
    scrollReader->setPropsFromJsonDictionary(scroll, json(R"({"direction": 2.7})"));
    EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::HORIZONTAL);
}

} // namespace
} // namespace tessel::test
