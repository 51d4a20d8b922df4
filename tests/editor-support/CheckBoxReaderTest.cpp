// The check box reader: the selected state the writer stores against the table's default, the display
// state, and the five images in the older inputs.
#include "editor-support/mosaic/CheckBoxReader.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "support/BinaryOptionsTree.h"
#include "ui/CheckBox.h"

namespace tessel::test {
namespace {

using ui::CheckBox;

// Tests reach the check box through two routes: XML written to a table and built into a new box,
// or older JSON and binary options applied to a box that already exists.
class CheckBoxReaderTest : public ReaderTest {
protected:
    mosaic::CheckBoxReader* reader() { return mosaic::CheckBoxReader::getInstance(); }
};

// CheckedState counts only as the exact text "True", so "true" leaves the box unselected. A
// missing DisplayState means enabled, while "False" and "0" both disable the box.
TEST_F(CheckBoxReaderTest, TheWrittenSelectedStateAndDisplayStateReadBack) {
    struct Case {
        const char* xml;
        bool selected, enabled;
    };
    const Case cases[] = {
        {"<CheckBox/>", false, true},
        {"<CheckBox CheckedState=\"True\"/>", true, true},
        {"<CheckBox CheckedState=\"True\" DisplayState=\"False\"/>", true, false},
        {"<CheckBox CheckedState=\"true\" DisplayState=\"0\"/>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* box = dynamic_cast<CheckBox*>(build(reader(), fromXml(reader(), c.xml)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isSelected(), c.selected);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        // The bright look must follow the enabled state in each row.
        EXPECT_EQ(box->isBright(), c.enabled);
    }
}

TEST_F(CheckBoxReaderTest, TheOlderInputsLoadTheImagesAndNeverChangeTheSelectedState) {
    // The local hides the fixture's member of the same name, hence this->. The trailing slash lets
    // file names be appended directly.
    const std::string folder = this->folder.path().string() + "/";
    flatImage("box.png", 10, 10, kWhite);
    // The older inputs name their images without a folder, so the path is set before either block
    // loads one.
    mosaic::GUIReader::getInstance()->setFilePath(folder);
    {
        CheckBox* box = CheckBox::create();
        box->setSelected(false);
        reader()->setPropsFromJsonDictionary(box, json(R"({"backGroundBoxData": {"path": "box.png"}})"));
        EXPECT_FALSE(box->isSelected());
        // The size matches box.png, which shows that the image was really loaded.
        EXPECT_TRUE(sizeIs(box->getVirtualRendererSize(), 10, 10));
    }
    {
        using T = BinaryOptionsTree;
        // The cross node has two values where the background node has three. The tag comes last,
        // so reading it shows that the walk went on past both nodes.
        BinaryOptionsTree tree({T::node("backGroundBoxData", {"box.png", "", "0"}),
                                T::node("frontCrossData", {"cross.png", ""}), T::text("tag", "5")});
        CheckBox* box = CheckBox::create();
        reader()->setPropsFromBinary(box, tree.reader(), tree.root());
        EXPECT_TRUE(sizeIs(box->getVirtualRendererSize(), 10, 10));
        EXPECT_EQ(box->getTag(), 5);
    }
}

} // namespace
} // namespace tessel::test
