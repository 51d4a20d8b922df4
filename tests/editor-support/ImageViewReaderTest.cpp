// The image view reader: the nine-slice size against the common size, the insets checked against the
// size set before them, and the JSON and binary sizes.
#include "editor-support/mosaic/ImageViewReader.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "support/BinaryOptionsTree.h"
#include "ui/ImageView.h"

namespace tessel::test {
namespace {

using ui::ImageView;

// Feeds image views editor XML, a JSON dictionary and a binary options tree, and checks the size,
// nine-slice state and cap insets that come out. The XML test has the reader build the view from
// the options that fromXml makes of each text. The older inputs are applied to a view the test has
// created itself.
class ImageViewReaderTest : public ReaderTest {
protected:
    mosaic::ImageViewReader* reader() { return mosaic::ImageViewReader::getInstance(); }
};

TEST_F(ImageViewReaderTest, NineSliceTakesItsOwnSizeThenTheInsets) {
    const std::string image = flatImage("image.png", 16, 16, kGreen);
    struct Case {
        std::string xml;
        bool scale9;
        float width, height;
    };
    // The first two rows share a size and a 16 by 16 image and differ in the nine-slice
    // attributes, so both ways of sizing must give 48 by 20. The last row names no image.
    const Case cases[] = {
        {tessel::joinText(
             "<ImageView Scale9Enable=\"True\" Scale9OriginX=\"4\" Scale9OriginY=\"4\" Scale9Width=\"8\" "
             "Scale9Height=\"8\"><Size X=\"48\" Y=\"20\"/><FileData Type=\"Normal\" Path=\"",
             layoutName(image), "\"/></ImageView>"),
         true, 48, 20},
        {tessel::joinText("<ImageView><Size X=\"48\" Y=\"20\"/><FileData Type=\"Normal\" Path=\"",
                          layoutName(image), "\"/></ImageView>"),
         false, 48, 20},
        {"<ImageView Scale9Enable=\"False\"><Size X=\"30\" Y=\"10\"/></ImageView>", false, 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* view = dynamic_cast<ImageView*>(build(reader(), fromXml(reader(), c.xml)));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isScale9Enabled(), c.scale9);
        EXPECT_TRUE(sizeIs(view->getContentSize(), c.width, c.height));
        if (c.scale9) {
            EXPECT_TRUE(rectIs(view->getCapInsets(), 4, 4, 8, 8));
        }
    }
}

TEST_F(ImageViewReaderTest, OlderInputsSizeANineSliceViewAndApplyItsInsets) {
    flatImage("image.png", 16, 16, kGreen);
    mosaic::GUIReader::getInstance()->setFilePath(folder.path().string() + "/");
    ImageView* view = ImageView::create();
    reader()->setPropsFromJsonDictionary(
        view, json(R"({"scale9Enable": true, "fileNameData": {"path": "image.png"}})"));
    // The JSON gives neither size nor insets, so the 80 by 80 and the 1 by 1 insets are defaults,
    // not the image's 16 by 16.
    EXPECT_TRUE(sizeIs(view->getContentSize(), 80, 80));
    EXPECT_TRUE(rectIs(view->getCapInsets(), 0, 0, 1, 1));

    using T = BinaryOptionsTree;
    BinaryOptionsTree tree({T::node("fileNameData", {"image.png", "", "0"}), T::text("capInsetsX", "2"),
                            T::text("scale9Enable", "1"), T::text("capInsetsWidth", "3")});
    ImageView* other = ImageView::create();
    reader()->setPropsFromBinary(other, tree.reader(), tree.root());
    EXPECT_TRUE(other->isScale9Enabled());
    // The tree gives only X and width. The missing height reads as 0 here, where the JSON above
    // gives 1.
    EXPECT_TRUE(rectIs(other->getCapInsets(), 2, 0, 3, 0));
}

} // namespace
} // namespace tessel::test
