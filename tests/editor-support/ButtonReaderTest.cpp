// The button reader over its three inputs: the editor's XML written to a table and read back, tables
// missing fields the writer always stores, JSON options and the binary tree.
#include "editor-support/mosaic/ButtonReader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <string>

#include "2d/Label.h"
#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "support/BinaryOptionsTree.h"
#include "ui/Button.h"

namespace tessel::test {
namespace {

namespace lyt = mosaic::lyt;
using ui::Button;

// The XML tests run in two steps: fromXml() has the reader write its options table from the text,
// and build() makes a node from that table. A failed check may therefore come from the writing
// side or from the reading side.
class ButtonReaderTest : public ReaderTest {
protected:
    mosaic::ButtonReader* reader() { return mosaic::ButtonReader::getInstance(); }
    // Gives null when the reader builds something other than a Button, so callers must check the
    // result before using it.
    Button* fromXmlText(const std::string& xml) {
        return dynamic_cast<Button*>(build(reader(), fromXml(reader(), xml)));
    }
};

// A game button class: the reader must work on it through the button's own interface.
class GameButton : public Button {
public:
    // The button is handed to the autorelease pool, so the caller does not own it and must not
    // release it.
    static GameButton* create() {
        auto* button = new GameButton();
        button->init();
        button->autorelease();
        return button;
    }
};

// Only the creation step is overridden. Writing the table and applying its properties are
// inherited, so they see the game class as an ordinary Button.
class GameButtonReader : public mosaic::ButtonReader {
public:
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        GameButton* button = GameButton::create();
        // The inherited method fills the object made above, which is what keeps the derived class;
        // the base creation method is not called.
        setPropsWithFlatBuffers(button, options);
        return button;
    }
};

TEST_F(ButtonReaderTest, TheEditorsXmlReadsBackAsTheButtonItDescribes) {
    // The image must exist before the cases are built, since the nine-slice case puts its layout
    // name into the XML text.
    const std::string normal = flatImage("normal.png", 12, 12, kRed);
    struct Case {
        const char* what;
        std::string xml;
        // Each check runs on the finished button, after the XML has been written to a table and
        // read back.
        std::function<void(Button*)> check;
    };
    const Case cases[] = {
        {"a missing FontSize is written as 14",
         "<Button ButtonText=\"Go\"><Size X=\"30\" Y=\"20\"/></Button>",
         [](Button* b) {
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 14.0f);
             EXPECT_EQ(b->getTitleText(), "Go");
             EXPECT_TRUE(sizeIs(b->getContentSize(), 30, 20));
         }},
        {"nine-slice takes its own size and insets",
         tessel::joinText(
             "<Button Scale9Enable=\"True\" Scale9OriginX=\"2\" Scale9OriginY=\"3\" Scale9Width=\"4\" "
             "Scale9Height=\"5\">"
             "<Size X=\"40\" Y=\"24\"/><NormalFileData Type=\"Normal\" Path=\"",
             layoutName(normal), "\"/></Button>"),
         [](Button* b) {
             EXPECT_TRUE(b->isScale9Enabled());
             EXPECT_TRUE(sizeIs(b->getContentSize(), 40, 24));
             // The rectangle is origin then size: 2 and 3 from Scale9OriginX and Scale9OriginY, 4
             // and 5 from Scale9Width and Scale9Height. It ends at 6 and 8, inside the 12 by 12
             // image.
             EXPECT_TRUE(rectIs(b->getCapInsetsNormalRenderer(), 2, 3, 4, 5));
         }},
        {"a Size of a button without nine-slice is only the common size",
         "<Button Scale9Enable=\"true\"><Size X=\"40\" Y=\"24\"/></Button>",
         [](Button* b) {
             EXPECT_FALSE(b->isScale9Enabled()) << "only the exact text True is true";
             // The size still arrives with nine-slice off, because it comes from the common
             // options and not from the nine-slice fields.
             EXPECT_TRUE(sizeIs(b->getContentSize(), 40, 24));
         }},
        {"DisplayState False disables the button", "<Button DisplayState=\"False\"/>",
         [](Button* b) {
             EXPECT_FALSE(b->isEnabled());
             // One attribute drives both states: the button stops taking part and also shows its
             // disabled look.
             EXPECT_FALSE(b->isBright());
         }},
        {"outline and shadow with the writer's defaults",
         "<Button ButtonText=\"A\" OutlineEnabled=\"True\" ShadowEnabled=\"True\"><TextColor R=\"10\" "
         "G=\"20\" "
         "B=\"300\" A=\"7\"/></Button>",
         [](Button* b) {
             // An assertion in a lambda leaves only the lambda, but that is enough to keep the
             // lines below from using a null renderer.
             ASSERT_NE(b->getTitleRenderer(), nullptr);
             // Outline is the label's effect type while the shadow is a separate flag, so both can
             // be on at once.
             EXPECT_EQ(b->getTitleRenderer()->getLabelEffectType(), LabelEffect::Outline);
             // The XML gives no outline width and no shadow offset; the 1 here and the 2 and -2
             // below are filled in by the writer.
             EXPECT_FLOAT_EQ(b->getTitleRenderer()->getOutlineSize(), 1.0f);
             EXPECT_TRUE(b->getTitleRenderer()->isShadowEnabled());
             EXPECT_TRUE(sizeIs(b->getTitleRenderer()->getShadowOffset(), 2, -2));
             const ColorRGB title = b->getTitleColor();
             EXPECT_EQ(title.r, 10);
             // 300 is 256 + 44, so the blue component comes back as 44 and is not clamped to 255.
             EXPECT_EQ(title.b, 300 & 0xff) << "components keep their low 8 bits";
         }},
        {"a normal image that does not exist stays unloaded",
         "<Button><NormalFileData Type=\"Normal\" Path=\"missing.png\"/></Button>",
         [](Button* b) { EXPECT_TRUE(sizeIs(b->getNormalTextureSize(), 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* button = fromXmlText(c.xml);
        // A null button ends the whole test here, and the cases after it do not run.
        ASSERT_NE(button, nullptr);
        c.check(button);
    }
}

// The table is built by hand because the XML writer would fill in the colours. Both effects are
// switched on without a colour, and the reader must then leave the label with neither.
TEST_F(ButtonReaderTest, OutlineAndShadowNeedTheirColoursAndTheFontFileWinsOverTheName) {
    // A font file under a resource root, as a layout names it.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               folder.file("DejaVuSans.ttf"));
    NodeOptionsSpec spec;
    const auto* options =
        table(spec, [](flatbuffers::FlatBufferBuilder& b, flatbuffers::Offset<lyt::NodeOptions> common) {
            // The strings and the font reference are created before the button table is opened, as
            // FlatBuffers requires.
            const auto text = b.CreateString("Hi");
            const auto font = lyt::CreateResourceReferenceDirect(b, "DejaVuSans.ttf");
            lyt::ButtonOptionsBuilder t(b);
            t.add_widgetOptions(common);
            t.add_text(text);
            t.add_fontResource(font);
            t.add_fontSize(12);
            t.add_outlineEnabled(true);
            t.add_shadowEnabled(true);
            return t.Finish();
        });
    auto* button = dynamic_cast<Button*>(build(reader(), options));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getTitleRenderer(), nullptr);
    EXPECT_EQ(button->getTitleRenderer()->getLabelEffectType(), LabelEffect::Normal);
    EXPECT_FALSE(button->getTitleRenderer()->isShadowEnabled());
    // The title reports the font by the file name given in the resource reference.
    EXPECT_EQ(button->getTitleFontName(), "DejaVuSans.ttf");
}

// The table is written by the derived reader through inherited code, then applied by its own
// creation method. The cast to GameButton fails if a plain Button was made instead.
TEST_F(ButtonReaderTest, ADerivedReaderAppliesTheTableToItsOwnButtonClass) {
    GameButtonReader gameReader;
    const auto* options = fromXml(&gameReader, "<Button ButtonText=\"Play\" DisplayState=\"False\"/>");
    Node* node = gameReader.createNodeWithFlatBuffers(options);
    auto* button = dynamic_cast<GameButton*>(node);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Play");
    EXPECT_FALSE(button->isEnabled());
}

// In the first row scale9Height is missing, so scale9Width 50 is ignored and the size stays 10 by
// 10. The second has both keys and becomes 50 by 30. The third has both but no scale9Enable, so it
// stays 10 by 10. Its font size "big" is not a number and falls back to 14.
TEST_F(ButtonReaderTest, JsonOptionsTakeTheirDefaultsAndASizeOnlyWithBothKeys) {
    struct Case {
        const char* json;
        float width, height;
        float fontSize;
    };
    const Case cases[] = {
        {R"({"width": 10, "height": 10, "scale9Enable": true, "scale9Width": 50})", 10, 10, 14},
        {R"({"width": 10, "height": 10, "scale9Enable": true, "scale9Width": 50, "scale9Height": 30,
             "fontSize": 9})",
         50, 30, 9},
        {R"({"width": 10, "height": 10, "scale9Width": 50, "scale9Height": 30, "fontSize": "big"})", 10, 10,
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Button* button = Button::create();
        // The size checks rely on the button keeping the size it is given, so this is set before
        // the options are applied.
        button->setIgnoreSize(false);
        reader()->setPropsFromJsonDictionary(button, json(c.json));
        EXPECT_TRUE(sizeIs(button->getContentSize(), c.width, c.height));
        EXPECT_FLOAT_EQ(button->getTitleFontSize(), c.fontSize);
    }
}

TEST_F(ButtonReaderTest, TheBinaryTreeAppliesInsetsOnlyToANineSliceButtonAndSkipsShortResourceNodes) {
    using T = BinaryOptionsTree;
    {
        // Inset values are present but nine-slice is "0", so they must not reach the button. The
        // normalData node has a single value, too few for a resource, and is passed over. The text
        // after it must still be read, so a short node does not end the walk.
        BinaryOptionsTree tree({T::text("capInsetsX", "3"), T::text("capInsetsWidth", "4"),
                                T::text("scale9Enable", "0"), T::node("normalData", {"x.png"}),
                                T::text("text", "Plain")});
        Button* button = Button::create();
        reader()->setPropsFromBinary(button, tree.reader(), tree.root());
        EXPECT_FALSE(button->isScale9Enabled());
        EXPECT_TRUE(rectIs(button->getCapInsetsNormalRenderer(), 0, 0, 0, 0));
        EXPECT_EQ(button->getTitleText(), "Plain");
    }
    {
        // Only scale9Width is given, and the size becomes 44 by 0. Unlike the JSON path, the
        // binary path does not need both keys.
        BinaryOptionsTree tree({T::text("scale9Enable", "1"), T::text("capInsetsX", "3"),
                                T::text("capInsetsWidth", "4"), T::text("scale9Width", "44"),
                                T::text("textColorG", "7")});
        Button* button = Button::create();
        reader()->setPropsFromBinary(button, tree.reader(), tree.root());
        EXPECT_TRUE(button->isScale9Enabled());
        EXPECT_TRUE(sizeIs(button->getContentSize(), 44, 0));
        EXPECT_EQ(button->getTitleColor().g, 7);
        // Only the green component is in the tree; red keeps its full value.
        EXPECT_EQ(button->getTitleColor().r, 255);
    }
}

} // namespace
} // namespace tessel::test
