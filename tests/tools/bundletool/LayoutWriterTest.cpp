// The layout writer on a fixture with one node of each class the game's layouts use and a timeline:
// what it stores, what it refuses, and what its self-check catches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <flatbuffers/flatbuffers.h>

#include "LayoutCheck.h"
#include "LayoutDescription.h"
#include "LayoutWriter.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

namespace fb = mosaic::lyt;
using bundletool::LayoutSpec;

// One node of each class, a ListView row, a PageView page and a timeline on two nodes.
const char* const kFixture = R"json({
  // comments and trailing commas are allowed
  "root": { "class": "Node", "name": "root", "size": [640, 960], "children": [
    { "class": "Sprite", "name": "pic", "pos": [10, 20], "image": "frame:icon.png", "color": [10, 20, 30],
      "alpha": 128, "zOrder": 5 },
    { "class": "Sprite", "name": "gpic", "image": "file:bg/back.png", "gameSprite": true, "visible": false },
    { "class": "Button", "name": "bt_close", "image": "frame:btn.png", "text": "Close",
      "font": "fonts/ui.ttf", "fontSize": 22, "scale9": {"insets": [4, 4, 8, 8], "size": [120, 50]} },
    { "class": "ImageView", "name": "panel", "image": "frame:panel.png", "size": [300, 200],
      "scale9": {"insets": [16, 16, 32, 32]} },
    { "class": "Text", "name": "title", "text": "Hello", "font": "fonts/ui.ttf", "fontSize": 28,
      "color": [255, 230, 160] },
    { "class": "TextAtlas", "name": "num", "charMap": "file:fonts/digits.png", "text": "12",
      "startChar": ".", "itemSize": [8, 10] },
    { "class": "TextField", "name": "your_name", "font": "fonts/ui.ttf", "fontSize": 20,
      "placeHolder": "Name", "maxLength": 8 },
    { "class": "LoadingBar", "name": "bar", "image": "frame:btn.png", "percent": 80 },
    { "class": "Layout", "name": "box", "size": [100, 100] },
    { "class": "ScrollView", "name": "scroll", "size": [200, 300], "innerSize": [200, 900],
      "direction": "vertical" },
    { "class": "ListView", "name": "list", "size": [200, 300], "innerSize": [200, 600],
      "directionType": "Vertical", "gravity": "Align_HorizontalCenter",
      "children": [ { "class": "Layout", "name": "node_0", "size": [200, 50] } ] },
    { "class": "PageView", "name": "pages", "size": [640, 400],
      "children": [ { "class": "Layout", "name": "page_0", "size": [640, 400],
        "children": [ { "class": "Node", "name": "pageroot" } ] } ] },
  ] },
  "timeline": { "duration": 30, "clips": [ {"name": "drag", "start": 0, "end": 30} ],
    "tracks": [
      { "node": "pic", "property": "Position", "frames": [ {"i": 0, "v": [0, 0]}, {"i": 15, "v": [0, 10]},
        {"i": 30, "v": [0, 0], "ease": {"type": 2}} ] },
      { "node": "pic", "property": "Alpha", "frames": [ {"i": 0, "v": 255}, {"i": 30, "v": 0} ] },
      { "node": "pages/page_0/pageroot", "property": "VisibleForFrame", "frames": [ {"i": 0, "v": false} ] },
    ] }
})json";

// Each test gets a new scratch folder holding the files that the fixture's "file:" and font
// references name, and a frame index that answers its "frame:" references. parse() turns JSON text
// into a LayoutSpec, writeFixture() turns that spec into bytes and runs the self-check on them,
// and child(), optionsOf() and isStored() read the bytes back through the generated accessors. A
// change to kFixture therefore has to be matched here in SetUp and in the tests that quote its
// text or count its children.
class LayoutWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // empty path.
        ASSERT_FALSE(_scratch.path().empty());
        _root = _scratch.path();
        std::filesystem::create_directories(_root / "bg");
        std::filesystem::create_directories(_root / "fonts");
        // The node "gpic" states no size, so these 6 by 4 pixels are where its expected width of 6
        // comes from. The buffer holds four bytes per pixel.
        ASSERT_TRUE(tessel::test::writePngFile((_root / "bg/back.png").string(), 6, 4,
                                               std::vector<uint8_t>(6 * 4 * 4, 200), true));
        // With the fixture's itemSize of [8, 10] this strip is one row of 96 / 8 = 12 glyphs.
        ASSERT_TRUE(tessel::test::writePngFile((_root / "fonts/digits.png").string(), 96, 10,
                                               std::vector<uint8_t>(96 * 10 * 4, 255), true));
        // Plain text is enough because the fixture only needs a file at this path. The temporary
        // stream is closed at the end of the statement, so the file is complete before any parse
        // looks for it.
        std::ofstream(_root / "fonts/ui.ttf") << "font";
        // The sheet ui/b.plist is entered before ui/a.plist, and "pic" uses it first, so the
        // sorted texture list expected later cannot come from order of entry or of use.
        _frames.add("icon.png", {"ui/b.plist", 32, 48});
        _frames.add("btn.png", {"ui/a.plist", 100, 40});
        _frames.add("panel.png", {"ui/a.plist", 64, 64});
    }

    // Builds a new LayoutDescription for each call, so nothing is carried from one parse to the
    // next. The scratch folder serves as the resource folder, and the last argument is the source
    // name that the error messages must repeat.
    bool parse(const std::string& text, LayoutSpec* spec) {
        bundletool::LayoutDescription description(_frames, _root.string(), "layouts/fixture.json");
        return description.parse(text, spec);
    }

    // The fixture written and self-checked.
    std::vector<uint8_t> writeFixture(LayoutSpec* spec) {
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one. A failed parse is recorded and the function
        // still goes on to write.
        EXPECT_TRUE(parse(kFixture, spec));
        std::vector<uint8_t> bytes = bundletool::writeLayout(*spec);
        EXPECT_TRUE(bundletool::checkLayout(bytes, *spec, "layouts/fixture.json"));
        return bytes;
    }

    // Searches the direct children only and returns the first match, or null. A deeper node is
    // reached in steps: "node_0" is a child of what child(root, "list") returns.
    static const fb::NodeTree* child(const fb::NodeTree* parent, const std::string& name) {
        for (const fb::NodeTree* c : *parent->children()) {
            // The options have one declared type whatever the class, so they are first taken as a
            // bare flatbuffers table, whose vtable lets a field be read by its offset. A vtable
            // opens with two 16-bit sizes, so field n has its entry at 4 + 2n, and the 4 used
            // below is field 0.
            const auto* table = reinterpret_cast<const flatbuffers::Table*>(c->options()->data());
            // Every class but Node keeps its common options in field 0 of its own table.
            const auto* common = c->classname()->str() == "Node"
                                     ? reinterpret_cast<const fb::NodeOptions*>(table)
                                     : table->GetPointer<const fb::NodeOptions*>(4);
            if (common->name()->str() == name) {
                return c;
            }
        }
        return nullptr;
    }

    // Whether the field is in the file, not merely read as its default.
    template <class T> static bool isStored(const T* table, flatbuffers::voffset_t field) {
        // Asks the vtable whether the field has an entry. The generated accessor could not tell,
        // since it returns the schema default for a field that was left out.
        return reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(field);
    }

    // The cast is unchecked: T must be the options table that belongs to the node's class, or the
    // accessors read fields of another layout.
    template <class T> static const T* optionsOf(const fb::NodeTree* node) {
        return reinterpret_cast<const T*>(node->options()->data());
    }

    tessel::test::TempFolder _scratch{"tessel-lyt"};
    std::filesystem::path _root;
    bundletool::FrameIndex _frames;
};

TEST_F(LayoutWriterTest, StoresWhatTheReadersNeedForEveryClass) {
    LayoutSpec spec;
    const std::vector<uint8_t> bytes = writeFixture(&spec);
    ASSERT_FALSE(bytes.empty());
    // GetRoot only computes a pointer. Everything read below points into bytes, which must stay
    // alive and unchanged until the end of the test.
    const fb::LayoutFile* file = flatbuffers::GetRoot<fb::LayoutFile>(bytes.data());
    const fb::NodeTree* root = file->nodeTree();

    // The sheets the frame references use, sorted, once each.
    ASSERT_EQ(file->textures()->size(), 2u);
    // Four references come down to two entries: icon.png is in ui/b.plist, while btn.png (used by
    // the button and the bar) and panel.png are in ui/a.plist.
    EXPECT_EQ(file->textures()->Get(0)->str(), "ui/a.plist");
    EXPECT_EQ(file->textures()->Get(1)->str(), "ui/b.plist");

    const auto* pic = optionsOf<fb::SpriteOptions>(child(root, "pic"));
    // A "frame:" reference is stored as type 1, with the frame name as path and its sheet as
    // plist. A "file:" reference, as in "gpic" and "num" below, is stored as type 0.
    EXPECT_EQ(pic->fileData()->resourceType(), 1);
    EXPECT_EQ(pic->fileData()->path()->str(), "icon.png");
    EXPECT_EQ(pic->fileData()->plist()->str(), "ui/b.plist");
    // Colour bytes are alpha first; a sprite's size defaults to its frame's.
    EXPECT_EQ(pic->nodeOptions()->color()->a(), 128);
    // The fixture gives the colour as [10, 20, 30] and the alpha as a separate key. Since all four
    // numbers differ, a shifted or swapped channel would show.
    EXPECT_EQ(pic->nodeOptions()->color()->r(), 10);
    EXPECT_EQ(pic->nodeOptions()->color()->b(), 30);
    EXPECT_EQ(pic->nodeOptions()->size()->x(), 32);
    EXPECT_EQ(pic->nodeOptions()->size()->y(), 48);
    EXPECT_EQ(pic->nodeOptions()->zOrder(), 5);
    // The fixture sets no action tag on "pic". A timeline finds its node by tag, so a node that is
    // animated must be given a nonzero one.
    EXPECT_NE(pic->nodeOptions()->actionTag(), 0);

    const fb::NodeTree* gpic = child(root, "gpic");
    // This custom class comes from the fixture's "gameSprite" flag. The button below gets
    // GameButton without any flag.
    EXPECT_EQ(gpic->customClassName()->str(), "GameSprite");
    EXPECT_EQ(optionsOf<fb::SpriteOptions>(gpic)->fileData()->resourceType(), 0);
    // The width is that of the picture file, as there is neither a stated size nor a frame to take
    // it from.
    EXPECT_EQ(optionsOf<fb::SpriteOptions>(gpic)->nodeOptions()->size()->x(), 6);
    // Stored although false: the reader's default is visible.
    EXPECT_TRUE(isStored(optionsOf<fb::SpriteOptions>(gpic)->nodeOptions(), fb::NodeOptions::VT_VISIBLE));
    EXPECT_FALSE(optionsOf<fb::SpriteOptions>(gpic)->nodeOptions()->visible());

    const fb::NodeTree* button = child(root, "bt_close");
    EXPECT_EQ(button->classname()->str(), "Button");
    EXPECT_EQ(button->customClassName()->str(), "GameButton");
    EXPECT_EQ(optionsOf<fb::ButtonOptions>(button)->fontSize(), 22);
    // The button's scale9 block has its own size, [120, 50], which is used here. The panel's block
    // has only insets, so its scale9 size falls back to the node's size and its x is 300.
    EXPECT_EQ(optionsOf<fb::ButtonOptions>(button)->scale9Size()->x(), 120);
    // The fixture does not mention touch, so the writer itself must switch it on for a button.
    EXPECT_TRUE(optionsOf<fb::ButtonOptions>(button)->widgetOptions()->touchEnabled());

    const auto* panel = optionsOf<fb::ImageViewOptions>(child(root, "panel"));
    EXPECT_TRUE(panel->scale9Enable());
    EXPECT_EQ(panel->scale9Size()->x(), 300);
    // Insets are x, y, width and height, so the third number is the width of the stretched middle:
    // 16 + 32 + 16 gives the 64 pixels of panel.png.
    EXPECT_EQ(panel->capInsets()->width(), 32);

    const auto* title = optionsOf<fb::TextOptions>(child(root, "title"));
    EXPECT_EQ(title->fontSize(), 28);
    EXPECT_EQ(title->widgetOptions()->color()->g(), 230); // a text's glyph colour is its widget colour
    EXPECT_EQ(title->fontResource()->path()->str(), "fonts/ui.ttf");

    const auto* atlas = optionsOf<fb::TextAtlasOptions>(child(root, "num"));
    EXPECT_EQ(atlas->charMapFileData()->resourceType(), 0);
    EXPECT_EQ(atlas->itemWidth(), 8);
    EXPECT_EQ(atlas->startCharMap()->str(), ".");

    EXPECT_EQ(optionsOf<fb::TextFieldOptions>(child(root, "your_name"))->maxLength(), 8);

    // 80 equals the schema default and is stored all the same.
    const auto* bar = optionsOf<fb::LoadingBarOptions>(child(root, "bar"));
    EXPECT_TRUE(isStored(bar, fb::LoadingBarOptions::VT_PERCENT));
    EXPECT_EQ(bar->percent(), 80);

    // The word "vertical" is stored as the number 1 in a scroll view, whereas the list view below
    // keeps its direction as a string.
    EXPECT_EQ(optionsOf<fb::ScrollViewOptions>(child(root, "scroll"))->direction(), 1);
    EXPECT_EQ(optionsOf<fb::ScrollViewOptions>(child(root, "scroll"))->innerSize()->y(), 900);
    const auto* list = optionsOf<fb::ListViewOptions>(child(root, "list"));
    EXPECT_EQ(list->directionType()->str(), "Vertical");
    // The description's "gravity" ends up in the field named horizontalType.
    EXPECT_EQ(list->horizontalType()->str(), "Align_HorizontalCenter");
    EXPECT_EQ(child(root, "list")->children()->size(), 1u);
    EXPECT_EQ(child(root, "pages")->children()->Get(0)->classname()->str(), "Layout");

    // The timeline: speed stored, one tag per animated node, frames ascending.
    const fb::TimelineAction* action = file->action();
    // The fixture states no speed, so the 1.0 has to be supplied by the writer and put in the
    // file.
    EXPECT_TRUE(isStored(action, fb::TimelineAction::VT_SPEED));
    EXPECT_FLOAT_EQ(action->speed(), 1.0f);
    EXPECT_EQ(action->duration(), 30);
    ASSERT_EQ(action->timelines()->size(), 3u);
    // Timelines keep the order of the tracks: Position and Alpha of "pic", then the visibility of
    // "pageroot". The first two must share the tag stored on "pic", and the third must carry
    // another, or it would drive the wrong node.
    EXPECT_EQ(action->timelines()->Get(0)->actionTag(), pic->nodeOptions()->actionTag());
    EXPECT_EQ(action->timelines()->Get(1)->actionTag(), pic->nodeOptions()->actionTag());
    EXPECT_NE(action->timelines()->Get(2)->actionTag(), pic->nodeOptions()->actionTag());
    // The frame field that is filled depends on the animated property: pointFrame for Position,
    // boolFrame for VisibleForFrame.
    const auto* frames = action->timelines()->Get(0)->frames();
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ(frames->Get(1)->pointFrame()->frameIndex(), 15);
    EXPECT_EQ(frames->Get(1)->pointFrame()->position()->y(), 10);
    // A key frame without "ease" has no easing table at all, rather than one holding a default
    // type.
    EXPECT_EQ(frames->Get(0)->pointFrame()->easing(), nullptr);
    EXPECT_EQ(frames->Get(2)->pointFrame()->easing()->type(), 2);
    EXPECT_FALSE(action->timelines()->Get(2)->frames()->Get(0)->boolFrame()->value());
    ASSERT_EQ(file->animationList()->size(), 1u);
    // The description's "clips" become the animation list, with "start" and "end" as frame
    // indices.
    EXPECT_EQ(file->animationList()->Get(0)->name()->str(), "drag");
    EXPECT_EQ(file->animationList()->Get(0)->endIndex(), 30);
}

// Each call parses the text anew, so the action tags made up for the animated nodes must also come
// out the same. A tag that depended on an address, a random number or a running counter would make
// the two files differ.
TEST_F(LayoutWriterTest, WritesTheSameBytesTwice) {
    LayoutSpec first, second;
    EXPECT_EQ(writeFixture(&first), writeFixture(&second));
}

// Each row makes one edit to the valid fixture and expects parse() to return false with a single
// log line that names both the source and the faulty item.
TEST_F(LayoutWriterTest, RefusesDefectsNamingTheSourceAndTheItem) {
    struct Row {
        const char* name;
        const char* from; // text of the fixture replaced ...
        const char* to;   // ... by this
        const char* message;
    };
    // Only the first occurrence of the text in "from" is replaced, so it must be long enough to
    // hit the intended node: the font row includes "fontSize": 28 because the button names the
    // same font earlier. Apart from the last row, the edited text must still be readable JSON, or
    // the row would test the syntax error instead. The key frame row turns the indices 0, 15, 30
    // into 0, 0, 30, so a repeated index is refused as well as a falling one.
    const Row rows[] = {
        {"text without a font size", R"("fontSize": 28,)", "", "node 'title': \"fontSize\" is required"},
        {"bar without a percent", R"("percent": 80)", R"("direction": 0)",
         "node 'bar': \"percent\" is required"},
        {"scroll view without a direction", R"("direction": "vertical")", R"("bounce": true)",
         "node 'scroll': \"direction\" is required"},
        {"list without an inner size", R"("innerSize": [200, 600],)", "",
         "node 'list': \"innerSize\" is required"},
        {"list without a direction", R"("directionType": "Vertical",)", "",
         "node 'list': \"directionType\" is required"},
        {"page that is not a Layout", R"({ "class": "Layout", "name": "page_0")",
         R"({ "class": "Node", "name": "page_0")",
         "node 'pages/page_0': a page view keeps only Layout pages"},
        {"list row that is not a widget", R"({ "class": "Layout", "name": "node_0")",
         R"({ "class": "Sprite", "image": "frame:btn.png", "name": "node_0")",
         "node 'list/node_0': a list view keeps only widgets"},
        {"frame in no sheet", "frame:icon.png", "frame:nothing.png", "frame 'nothing.png' is in no sheet"},
        {"file not in the bundle", "file:bg/back.png", "file:bg/missing.png",
         "file 'bg/missing.png' is not in the resource"},
        {"font not in the bundle", R"("font": "fonts/ui.ttf", "fontSize": 28)",
         R"("font": "fonts/no.ttf", "fontSize": 28)", "font 'fonts/no.ttf' is not in the resource folder"},
        {"class the layouts do not use", R"("class": "Layout", "name": "box")",
         R"("class": "CheckBox", "name": "box")", "class 'CheckBox' is not one"},
        {"key of another class", R"("percent": 80)", R"("percent": 80, "fontSize": 3)",
         "node 'bar': key \"fontSize\" is not one of class LoadingBar"},
        {"char map given as a frame", "file:fonts/digits.png", "frame:btn.png",
         "\"charMap\" must be a \"file:\" reference"},
        {"key frames out of order", R"({"i": 15, "v": [0, 10]})", R"({"i": 0, "v": [0, 10]})",
         "timeline track 'pic' Position frame 0: key frames must be in ascending order"},
        {"track naming no node", R"("node": "pic", "property": "Alpha")",
         R"("node": "pic2", "property": "Alpha")", "timeline track 'pic2' Alpha: names no node"},
        {"property no timeline animates", R"("property": "Alpha")", R"("property": "Colour")",
         "property is not one"},
        {"action tag used twice", R"({ "class": "Layout", "name": "box", "size": [100, 100] },)",
         R"({ "class": "Layout", "name": "box", "actionTag": 7 }, { "class": "Layout", "name": "box2", "actionTag": 7 },)",
         "node 'box2': action tag is used by another node too"},
        {"not JSON", "\"root\"", "root", "not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = kFixture;
        const size_t at = text.find(row.from);
        // Catches a row whose text no longer occurs in the fixture. Without this the replace below
        // would throw std::out_of_range.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(row.from).size(), row.to);
        // The capture lives for one row, so the lines counted below belong to this parse alone.
        tessel::test::LogCapture log;
        LayoutSpec spec;
        EXPECT_FALSE(parse(text, &spec));
        const std::vector<std::string> lines = log.takeLines();
        // Exactly one line means that one defect gives one message and no follow-up complaints.
        // The check is fatal because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("layouts/fixture.json"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(row.message), std::string::npos) << lines[0];
    }
}

// Removes the size from "bt_close" and leaves its text and font in place, so the missing size is
// the only thing wrong. The title's 28 is a different string and is not touched.
TEST_F(LayoutWriterTest, TheButtonTitleNeedsAFontSize) {
    std::string text = kFixture;
    text.replace(text.find(R"("fontSize": 22,)"), std::string(R"("fontSize": 22,)").size(), "");
    tessel::test::LogCapture log;
    LayoutSpec spec;
    EXPECT_FALSE(parse(text, &spec));
    EXPECT_TRUE(log.sawLineContaining("node 'bt_close': \"fontSize\" is required"));
}

// Covers two separate ways to fail: well-formed bytes that disagree with the description, and
// bytes that are not a readable layout.
TEST_F(LayoutWriterTest, TheSelfCheckCatchesAFileThatIsNotItsDescription) {
    LayoutSpec spec;
    std::vector<uint8_t> bytes = writeFixture(&spec);
    {
        // Read back against a changed description.
        LayoutSpec changed = spec;
        // Index 7 is "bar", counting the root's children from "pic" at 0, so inserting a node
        // before it in the fixture means changing this number. The bytes still say 80 while the
        // description now says 50.
        changed.root.children[7].percent = 50;
        tessel::test::LogCapture log;
        EXPECT_FALSE(bundletool::checkLayout(bytes, changed, "layouts/fixture.json"));
        EXPECT_TRUE(log.sawLineContaining("node 'bar': options do not verify as LoadingBar"));
    }
    {
        // A truncated file fails the verifier.
        std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
        tessel::test::LogCapture log;
        // The unchanged spec is passed, so the missing half of the bytes is the only possible
        // cause of the refusal.
        EXPECT_FALSE(bundletool::checkLayout(truncated, spec, "layouts/fixture.json"));
        EXPECT_TRUE(log.sawLineContaining("does not pass the layout verifier"));
    }
}

} // namespace
