// The text readers: a text's glyph colour from the editor's colour while the node keeps its own, ignore
// size from the custom-size flag, outline and shadow; the character-map and bitmap-font texts sizing
// themselves; the text field's limits and the older inputs' defaults.
#include "editor-support/mosaic/TextReader.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "BMFontTestSupport.h"
#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/TextAtlasReader.h"
#include "editor-support/mosaic/TextBMFontReader.h"
#include "editor-support/mosaic/TextFieldReader.h"
#include "support/BinaryOptionsTree.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace tessel::test {
namespace {

namespace lyt = mosaic::lyt;
using T = BinaryOptionsTree;

using TextReaderTest = ReaderTest;

// Builds each XML row through the fixture's helpers and reads two colours off the result. The
// node's own colour must stay at 255 although CColor stores 200 and 10, and those stored numbers
// must turn up in the text colour instead.
TEST_F(TextReaderTest, TheEditorsColourBecomesTheGlyphColourAndTheNodeKeepsItsOwn) {
    mosaic::TextReader* reader = mosaic::TextReader::getInstance();
    struct Case {
        const char* xml;
        bool ignoreSize;
        float width;
        LabelEffect effect;
    };
    // The first and second rows store the same 50 x 20 size and differ in IsCustomSize. Without
    // the flag the text ignores the stored size, so the row's width of 0 is a filler that is not
    // compared; with it the width must come out as 50. The third row stores an alignment of
    // HT_Middle, and the check at the end of the loop still expects Left for it.
    const Case cases[] = {
        {"<Text LabelText=\"Hi\" FontSize=\"12\"><Size X=\"50\" Y=\"20\"/><CColor A=\"255\" R=\"200\" "
         "G=\"10\" "
         "B=\"20\"/></Text>",
         true, 0, LabelEffect::Normal},
        {"<Text LabelText=\"Hi\" FontSize=\"12\" IsCustomSize=\"True\" OutlineEnabled=\"True\" "
         "OutlineSize=\"3\">"
         "<Size X=\"50\" Y=\"20\"/><CColor A=\"255\" R=\"200\" G=\"10\" B=\"20\"/><OutlineColor A=\"255\" "
         "R=\"1\" "
         "G=\"2\" B=\"3\"/></Text>",
         false, 50, LabelEffect::Outline},
        {"<Text LabelText=\"Hi\" FontSize=\"12\" HorizontalAlignmentType=\"HT_Middle\"><CColor A=\"255\" "
         "R=\"200\" G=\"10\" B=\"20\"/></Text>",
         true, 0, LabelEffect::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* text = dynamic_cast<ui::Text*>(build(reader, fromXml(reader, c.xml)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), "Hi");
        const ColorRGB node = text->getColor();
        EXPECT_EQ(node.r, 255);
        EXPECT_EQ(node.g, 255);
        EXPECT_EQ(text->getTextColor().r, 200);
        EXPECT_EQ(text->getTextColor().g, 10);
        EXPECT_EQ(text->isIgnoreSize(), c.ignoreSize);
        // A text that ignores its size measures its own glyphs, and that width depends on the
        // font, so only the custom-size row has a number to compare.
        if (!c.ignoreSize) {
            EXPECT_FLOAT_EQ(text->getContentSize().width, c.width);
        }
        EXPECT_EQ(text->getLabelRenderer()->getLabelEffectType(), c.effect);
        EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::Left);
    }
}

// Sets the properties on texts made by hand, once from JSON and once from a binary tree, because
// the two inputs treat a lone areaWidth differently.
TEST_F(TextReaderTest, OlderInputsTakeTheirDefaultsAndTheAreaOnlyWithBothKeys) {
    mosaic::TextReader* reader = mosaic::TextReader::getInstance();
    ui::Text* text = ui::Text::create();
    // One document covers three fallbacks: the missing text gives "Text Label", a font size that
    // is a string gives 20, and areaWidth without areaHeight leaves the area at 0 x 0 rather than
    // 40 x 0.
    reader->setPropsFromJsonDictionary(text, json(R"({"areaWidth": 40, "fontSize": "x"})"));
    EXPECT_EQ(text->getString(), "Text Label");
    EXPECT_FLOAT_EQ(text->getFontSize(), 20);
    EXPECT_TRUE(sizeIs(text->getTextAreaSize(), 0, 0));

    // The binary input takes the area's width on its own: 40 with no height gives 40 x 0, where
    // JSON dropped the pair.
    BinaryOptionsTree tree({T::text("areaWidth", "40"), T::text("text", "Bin")});
    ui::Text* other = ui::Text::create();
    reader->setPropsFromBinary(other, tree.reader(), tree.root());
    EXPECT_TRUE(sizeIs(other->getTextAreaSize(), 40, 0));
    EXPECT_EQ(other->getString(), "Bin");
}

TEST_F(TextReaderTest, CharacterMapAndBitmapFontTextsSizeThemselvesAndSkipFilesTheyCannotUse) {
    // With the 4 x 8 cells that the first atlas row asks for, this 40 x 8 image holds ten glyphs
    // in one row, enough for the digits from the start character "0".
    const std::string map = flatImage("digits.png", 40, 8, kWhite);
    const std::string pageName = "shapes.png";
    ASSERT_TRUE(writePng(folder.file(pageName), ShapeFont::page()));
    const std::string fnt = folder.file("shapes.fnt");
    ASSERT_TRUE(writeText(fnt, ShapeFont::text(pageName)));
    // This file exists but cannot be parsed, which is a different failure from the missing path
    // tried later; both must leave the font file empty.
    const std::string broken = folder.file("broken.fnt");
    ASSERT_TRUE(writeText(broken, "not a font"));

    mosaic::TextAtlasReader* atlasReader = mosaic::TextAtlasReader::getInstance();
    struct AtlasCase {
        std::string xml;
        std::string expected;
    };
    // The second row names an image that does not exist. The atlas is still created, but its
    // string stays empty, as there is no character map to show it with.
    const AtlasCase atlasCases[] = {
        {tessel::joinText(
             "<TextAtlas LabelText=\"0123\" CharWidth=\"4\" CharHeight=\"8\" StartChar=\"0\"><Size X=\"90\" "
             "Y=\"9\"/>"
             "<LabelAtlasFileImage_CNB Path=\"",
             layoutName(map), "\"/></TextAtlas>"),
         "0123"},
        {"<TextAtlas LabelText=\"0123\" StartChar=\"0\"><LabelAtlasFileImage_CNB "
         "Path=\"missing.png\"/></TextAtlas>",
         ""},
    };
    for (const AtlasCase& c : atlasCases) {
        SCOPED_TRACE(c.xml);
        auto* atlas = dynamic_cast<ui::TextAtlas*>(build(atlasReader, fromXml(atlasReader, c.xml)));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), c.expected);
        EXPECT_TRUE(atlas->isIgnoreSize());
    }
    // Builds the first row again, since the loop's widgets are out of scope here. Four characters
    // of 4 x 8 give 16 x 8, so the stored 90 x 9 has no effect.
    auto* atlas = dynamic_cast<ui::TextAtlas*>(build(atlasReader, fromXml(atlasReader, atlasCases[0].xml)));
    EXPECT_TRUE(sizeIs(atlas->getContentSize(), 16, 8)) << "four cells, not the stored size";

    mosaic::TextBMFontReader* fontReader = mosaic::TextBMFontReader::getInstance();
    struct FontCase {
        std::string path;
        std::string expectedFile;
    };
    const FontCase fontCases[] = {{"shapes.fnt", "shapes.fnt"}, {"broken.fnt", ""}, {"missing.fnt", ""}};
    // The string "AB" must survive in every row: a font that cannot be used costs the widget its
    // font file, not its text.
    for (const FontCase& c : fontCases) {
        SCOPED_TRACE(c.path);
        auto* text = dynamic_cast<ui::TextBMFont*>(build(
            fontReader,
            fromXml(fontReader, tessel::joinText("<TextBMFont LabelText=\"AB\"><LabelBMFontFile_CNB Path=\"",
                                                 c.path, "\"/></TextBMFont>"))));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getFntFile(), c.expectedFile);
        EXPECT_EQ(text->getString(), "AB");
        EXPECT_TRUE(text->isIgnoreSize());
    }
    // An element with no attributes shows the default text that comes with the XML path.
    auto* defaultText =
        dynamic_cast<ui::TextBMFont*>(build(fontReader, fromXml(fontReader, "<TextBMFont/>")));
    EXPECT_EQ(defaultText->getString(), "Fnt Text Label");
}

// Reads the text field from four inputs in turn: a table built by hand, XML, JSON and a binary
// tree. Each has its own defaults, so an expectation from one part does not carry over to another.
TEST_F(TextReaderTest, ATextFieldKeepsItsStoredSizeAndTakesLimitsOnlyWhenSwitchedOn) {
    mosaic::TextFieldReader* reader = mosaic::TextFieldReader::getInstance();
    NodeOptionsSpec spec;
    spec.size = {60, 14};
    // The table is built directly so that fields can be left out: the length limit is switched on
    // with no limit stored, and a style text is stored with password mode left off.
    const auto* options =
        table(spec, [](flatbuffers::FlatBufferBuilder& b, flatbuffers::Offset<lyt::NodeOptions> common) {
            // The string has to be written before the table builder is opened, because FlatBuffers
            // does not allow a string to be created while a table is under construction.
            const auto style = b.CreateString("#");
            lyt::TextFieldOptionsBuilder t(b);
            t.add_widgetOptions(common);
            t.add_maxLengthEnable(true);
            t.add_passwordStyleText(style);
            return t.Finish();
        });
    auto* field = dynamic_cast<ui::TextField*>(build(reader, options));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(field->getMaxLength(), 0) << "an absent limit reads as 0";
    EXPECT_FALSE(field->isPasswordEnabled());
    EXPECT_NE(field->getPasswordStyleText(), "#") << "the style text is only taken in password mode";
    EXPECT_TRUE(sizeIs(field->getContentSize(), 60, 14));

    auto* written = dynamic_cast<ui::TextField*>(build(reader, fromXml(reader, "<TextField/>")));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getPlaceHolder(), "Text Field");
    EXPECT_EQ(written->getFontSize(), 20);

    ui::TextField* fromJson = ui::TextField::create();
    // Taken before the reader runs, so that the later comparison shows that JSON without a
    // placeholder key leaves the widget's own one in place.
    const std::string placeHolder = fromJson->getPlaceHolder();
    // Here an enabled limit with no value falls back to 10, not to the 0 of the table above. The
    // touch width of 9 has no height beside it, so the touch size stays 0 x 0.
    reader->setPropsFromJsonDictionary(fromJson, json(R"({"maxLengthEnable": true, "touchSizeWidth": 9})"));
    EXPECT_EQ(fromJson->getString(), "Text Tield");
    EXPECT_EQ(fromJson->getMaxLength(), 10);
    EXPECT_EQ(fromJson->getPlaceHolder(), placeHolder);
    EXPECT_TRUE(sizeIs(fromJson->getTouchSize(), 0, 0));

    // As with the text area, the binary input accepts one half of the pair: a width of 9 alone
    // gives 9 x 0.
    BinaryOptionsTree tree({T::text("touchSizeWidth", "9"), T::text("fontName", "Serif")});
    ui::TextField* fromBinary = ui::TextField::create();
    reader->setPropsFromBinary(fromBinary, tree.reader(), tree.root());
    EXPECT_TRUE(sizeIs(fromBinary->getTouchSize(), 9, 0));
    EXPECT_EQ(fromBinary->getFontName(), "Serif");
}

} // namespace
} // namespace tessel::test
