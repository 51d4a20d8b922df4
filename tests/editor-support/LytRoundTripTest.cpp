// One layout file with a node of every reader's class, written from the editor's XML by the readers'
// own writers and loaded through createNode from files the test generates: the properties of every
// node, the pages and items the containers take, and drawn pixels of the widgets whose looks the readers'
// order decides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "2d/TMXTiledMap.h"
#include "BMFontTestSupport.h"
#include "FontTestSupport.h"
#include "ParticleTestSupport.h"
#include "ReaderTestSupport.h"
#include "TMXTestSupport.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ComAudio.h"
#include "editor-support/mosaic/ComAudioReader.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "platform/FileUtils.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace tessel::test {
namespace {

using NodeOffset = LytFileBuilder::NodeOffset;

// Colours are packed with red in the top byte and alpha in the lowest, so this is an opaque middle
// grey. It is far enough from white to tell the check box's disabled background from its normal
// one.
constexpr uint32_t kGrey = 0x808080FF;

// SetUp writes resource files, then a small nested layout, then the large screen layout that names
// them both. The tests load that screen afresh: one compares the properties of its nodes, the
// other draws some of its widgets one at a time and reads the pixels back.
class LytRoundTripTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // A fatal assertion in the base SetUp returns from the base function alone. Without this
        // check the steps below would run on a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        // The order of the three steps matters. The first fills in the file names that the XML
        // quotes, the second writes the nested layout, and the third refers to both.
        writeResources();
        buildNested();
        buildScreen();
    }

    void TearDown() override {
        // The nested file's timeline prototype is kept by name for the whole run otherwise.
        mosaic::timeline::ActionTimelineCache::getInstance()->removeAction(
            FileUtils::getInstance()->fullPathForFilename(nested));
        // The cache may hold the prototype under the resolved path or under the name as the layout
        // gives it, so both are removed. This comes before the base TearDown, while the fixture is
        // still set up.
        mosaic::timeline::ActionTimelineCache::getInstance()->removeAction(nested);
        ReaderTest::TearDown();
    }

    // The entry of one node, its options written by the reader of the class from the XML element.
    NodeOffset entry(LytFileBuilder& file, const std::string& className, const std::string& xml,
                     const std::vector<NodeOffset>& children = {}) {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // Readers are found in the factory as the class name plus "Reader". SimpleAudio is the
        // exception, with ComAudioReader as its reader, and is picked by hand. The cast goes from
        // the factory's base class across to the protocol and gives null if the object does not
        // support it.
        mosaic::NodeReaderProtocol* reader =
            className == "SimpleAudio"
                ? static_cast<mosaic::NodeReaderProtocol*>(mosaic::ComAudioReader::getInstance())
                : dynamic_cast<mosaic::NodeReaderProtocol*>(
                      ObjectFactory::getInstance()->createObject(className + "Reader"));
        EXPECT_NE(reader, nullptr) << className;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and an empty offset is returned.
        if (!reader) {
            return NodeOffset();
        }
        // The options go into the same builder as the entry and have to be finished before
        // file.node starts the entry's own table. The XML document must still be alive here, since
        // the reader walks its elements.
        const auto options = reader->createOptionsWithFlatBuffers(document.RootElement(), &file.builder());
        return file.node(className, flatbuffers::Offset<void>(options.o), children);
    }

    // Common attributes and children: the name, the lower left corner at (x, y) and the size.
    static std::string at(const std::string& name, int x, int y, int w, int h) {
        // The text starts inside the element's opening tag and closes that tag after the name.
        // Callers therefore put their own attributes before this call and their child elements
        // after it; an attribute added behind it would land in the element's content.
        return tessel::joinText(" Name=\"", name, "\"><AnchorPoint ScaleX=\"0\" ScaleY=\"0\"/><Position X=\"",
                                x, "\" Y=\"", y, "\"/><Size X=\"", w, "\" Y=\"", h, "\"/>");
    }
    // "Normal" names an image or data file by its path. "MarkedSubImage" makes the path a frame
    // name inside the sheet given as plist. buildScreen calls its builder "f", because a local
    // named "file" would hide this function.
    static std::string file(const char* element, const std::string& path, const char* type = "Normal",
                            const std::string& plist = "") {
        return tessel::joinText("<", element, " Type=\"", type, "\" Path=\"", path, "\" Plist=\"", plist,
                                "\"/>");
    }

    // The files go into the test's folder, a search path; the layout names them relative to it.
    void writeResources() {
        ASSERT_TRUE(writePng(folder.file("sheet.png"), QuadrantSheet::image()));
        sheet = "sheet.plist";
        // The sheet is written under its full path but kept as a bare name, which is what goes
        // into the layout. The same split holds for the font, the map, the sound and the particle
        // file.
        ASSERT_TRUE(writeText(folder.file(sheet), QuadrantSheet::plist(3, "sheet.png")));
        red = layoutName(flatImage("red.png", 16, 16, kRed));
        green = layoutName(flatImage("green.png", 40, 8, kGreen));
        white = layoutName(flatImage("white.png", 16, 16, kWhite));
        grey = layoutName(flatImage("grey.png", 16, 16, kGrey));
        clear = layoutName(flatImage("clear.png", 16, 16, kClear));
        // The atlas element gives each character a width of 4 and a height of 8, so the 40 by 8
        // image is one row of ten, enough for the digits 0 to 9.
        digits = layoutName(flatImage("digits.png", 40, 8, kWhite));
        ASSERT_TRUE(writePng(folder.file("shapes.png"), ShapeFont::page()));
        fnt = "shapes.fnt";
        ASSERT_TRUE(writeText(folder.file(fnt), ShapeFont::text("shapes.png")));
        particles = "sparks.plist";
        ASSERT_TRUE(FileUtils::getInstance()->writeToFile(quietEmitter(), folder.file(particles)));
        ASSERT_TRUE(writePng(folder.file("tiles.png"), tmxTilesetImage()));
        map = "map.tmx";
        // The map is one row of two tiles. The test expects a content size of 16 by 8, that is two
        // tiles of 8 by 8 side by side.
        ASSERT_TRUE(writeText(
            folder.file(map),
            tmxMap("orthogonal", 2, 1, tmxTileset(1) + tmxLayer("ground", 2, 1, tmxXmlData({1, 2})))));
        sound = "theme.wav";
        // The file holds just these four letters and no sound data. The test asks the node for its
        // audio component and the loop flag and does not listen to anything.
        ASSERT_TRUE(writeText(folder.file(sound), "RIFF"));
        ttf = "DejaVuSans.ttf";
        std::filesystem::copy_file(kDejaVuSans, folder.file(ttf));
    }

    void buildNested() {
        LytFileBuilder file;
        // The text is written before the layout because a parent entry stores the offsets of its
        // children, which exist only once the children are in the buffer.
        const NodeOffset text = entry(file, "Text",
                                      tessel::joinText("<Text LabelText=\"inside\" FontSize=\"10\"",
                                                       at("inner", 0, 0, 10, 10), "</Text>"));
        const NodeOffset root = entry(
            file, "Layout", tessel::joinText("<Layout", at("nestedRoot", 0, 0, 20, 20), "</Layout>"), {text});
        nested = "nested.lyt";
        const Data bytes = file.finish(root);
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, folder.file(nested)));
    }

    void buildScreen() {
        LytFileBuilder f;
        std::vector<NodeOffset> children;
        // "upright.png" is no file of its own but a frame of the sheet. The sheet is listed when
        // the screen is finished below, so its frames can be found when this node is built.
        children.push_back(
            entry(f, "Sprite",
                  tessel::joinText("<Sprite", at("sprite", 0, 0, 8, 8),
                                   file("FileData", "upright.png", "MarkedSubImage", sheet), "</Sprite>")));
        children.push_back(entry(f, "Particle",
                                 tessel::joinText("<Particle", at("particle", 0, 0, 0, 0),
                                                  file("FileData", particles), "</Particle>")));
        // The size of 99 by 99 is deliberately unlike the map's own. The test expects 16 by 8, so
        // the size taken from the tile map must win over the one in the options.
        children.push_back(entry(
            f, "GameMap",
            tessel::joinText("<GameMap", at("map", 0, 0, 99, 99), file("FileData", map), "</GameMap>")));
        children.push_back(
            entry(f, "SimpleAudio",
                  tessel::joinText("<SimpleAudio Loop=\"True\" Volume=\"0.9\"", at("audio", 0, 0, 0, 0),
                                   file("FileData", sound), "</SimpleAudio>")));
        // The centre slice starts at (4, 4) and is 8 by 8, which leaves a border of 4 on each side
        // of the 16-pixel image. At 40 by 20 the centre stretches to 32 by 12. The position (12,
        // 22) centres the button in the 64 by 64 picture: (64 - 40) / 2 and (64 - 20) / 2.
        children.push_back(
            entry(f, "Button",
                  tessel::joinText("<Button ButtonText=\"OK\" FontSize=\"12\" Scale9Enable=\"True\" "
                                   "Scale9OriginX=\"4\" Scale9OriginY=\"4\" "
                                   "Scale9Width=\"8\" Scale9Height=\"8\"",
                                   at("button", 12, 22, 40, 20), file("NormalFileData", red),
                                   file("FontResource", ttf),
                                   "<TextColor R=\"255\" G=\"255\" B=\"255\"/></Button>")));
        // DisplayState "False" gives a disabled box. The disabled tick is a clear image, so
        // although the box is checked nothing covers the grey background, and the pixel at (32,
        // 32), the middle of the box, shows it.
        children.push_back(
            entry(f, "CheckBox",
                  tessel::joinText("<CheckBox CheckedState=\"True\" DisplayState=\"False\"",
                                   at("check", 24, 24, 16, 16), file("NormalBackFileData", white),
                                   file("DisableBackFileData", grey), file("NodeDisableFileData", clear),
                                   "</CheckBox>")));
        children.push_back(entry(f, "Slider",
                                 tessel::joinText("<Slider PercentInfo=\"30\"", at("slider", 0, 0, 40, 8),
                                                  file("BackGroundData", green), "</Slider>")));
        // The element gives no progress, and the test expects 80 percent. The full width is 40, so
        // 32 pixels of the bar should be drawn.
        children.push_back(entry(f, "LoadingBar",
                                 tessel::joinText("<LoadingBar", at("bar", 0, 28, 40, 8),
                                                  file("ImageFileData", green), "</LoadingBar>")));
        children.push_back(entry(
            f, "ImageView",
            tessel::joinText(
                "<ImageView Scale9Enable=\"True\" Scale9OriginX=\"4\" Scale9OriginY=\"4\" Scale9Width=\"8\" "
                "Scale9Height=\"8\"",
                at("image", 0, 0, 30, 12), file("FileData", red), "</ImageView>")));
        // Both a font name and a font file are given, to show that the file is the one used. The
        // outline is pure blue, so the drawing test can tell it from the white of the glyphs.
        children.push_back(
            entry(f, "Text",
                  tessel::joinText(
                      "<Text LabelText=\"Hi\" FontSize=\"20\" FontName=\"Serif\" OutlineEnabled=\"True\" "
                      "OutlineSize=\"2\"",
                      at("text", 16, 20, 0, 0), "<FontResource Path=\"", ttf,
                      "\"/><OutlineColor A=\"255\" R=\"0\" G=\"0\" B=\"255\"/></Text>")));
        children.push_back(entry(
            f, "TextAtlas",
            tessel::joinText("<TextAtlas LabelText=\"42\" CharWidth=\"4\" CharHeight=\"8\" StartChar=\"0\"",
                             at("atlas", 0, 0, 0, 0), "<LabelAtlasFileImage_CNB Path=\"", digits,
                             "\"/></TextAtlas>")));
        children.push_back(entry(f, "TextBMFont",
                                 tessel::joinText("<TextBMFont LabelText=\"AB\"", at("bmfont", 0, 0, 0, 0),
                                                  "<LabelBMFontFile_CNB Path=\"", fnt, "\"/></TextBMFont>")));
        children.push_back(
            entry(f, "TextField",
                  tessel::joinText("<TextField PlaceHolderText=\"name\" MaxLengthEnable=\"True\" "
                                   "MaxLengthText=\"6\"",
                                   at("field", 0, 0, 50, 14), "</TextField>")));
        // The inner size is three times the height of the view, so a reader that ignored it and
        // kept 30 would be noticed.
        children.push_back(
            entry(f, "ScrollView",
                  tessel::joinText("<ScrollView ScrollDirectionType=\"Vertical\"", at("scroll", 0, 0, 30, 30),
                                   "<InnerNodeSize Width=\"30\" Height=\"90\"/></ScrollView>")));
        const NodeOffset item =
            entry(f, "ImageView", tessel::joinText("<ImageView", at("item", 0, 0, 10, 10), "</ImageView>"));
        const NodeOffset notItem =
            entry(f, "Sprite", tessel::joinText("<Sprite", at("notItem", 0, 0, 1, 1), "</Sprite>"));
        // The sprite is a child entry like the image but no widget, so the list must not count it
        // as an item. It is still built and reported to the node callback.
        children.push_back(entry(
            f, "ListView",
            tessel::joinText("<ListView DirectionType=\"Vertical\"", at("list", 0, 0, 30, 30), "</ListView>"),
            {item, notItem}));
        const NodeOffset page1 =
            entry(f, "Layout", tessel::joinText("<Layout", at("page1", 0, 0, 30, 30), "</Layout>"));
        const NodeOffset page2 =
            entry(f, "Layout", tessel::joinText("<Layout", at("page2", 0, 0, 30, 30), "</Layout>"));
        const NodeOffset notPage =
            entry(f, "Text", tessel::joinText("<Text LabelText=\"x\"", at("notPage", 0, 0, 1, 1), "</Text>"));
        // The text stands between the two pages on purpose: leaving it out must give page1 index 0
        // and page2 index 1, with no gap. It is a widget but not a Layout, so being a widget is
        // not enough to become a page.
        children.push_back(entry(f, "PageView",
                                 tessel::joinText("<PageView", at("pages", 0, 0, 30, 30), "</PageView>"),
                                 {page1, notPage, page2}));
        // Index 2 is expected to select the gradient background. The direction (0, -1) points
        // down, so the first colour, red, is at the top and blue is at the bottom.
        children.push_back(entry(
            f, "Layout",
            tessel::joinText(
                "<Layout ComboBoxIndex=\"2\" BackColorAlpha=\"255\"", at("gradient", 0, 0, 64, 64),
                "<FirstColor R=\"255\" G=\"0\" B=\"0\"/><EndColor R=\"0\" G=\"0\" B=\"255\"/><ColorVector "
                "ScaleX=\"0\" ScaleY=\"-1\"/></Layout>")));
        NodeOptionsSpec nestedSpec;
        nestedSpec.name = "nested";
        children.push_back(f.projectNode(nestedSpec, nested));
        // The root is written last, when the offsets of its children are known. It is 64 by 64,
        // the same area that the drawing test scans.
        const NodeOffset root = entry(
            f, "Layout", tessel::joinText("<Layout", at("screen", 0, 0, 64, 64), "</Layout>"), children);
        const Data bytes = f.finish(root, {sheet});
        // This one is a full path, unlike the other names, because the tests open the file
        // directly and do not reach it through a layout.
        screen = folder.file("screen.lyt");
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, screen));
        // The screen is the layout fuzz target's seed of every reader: written where this names.
        if (const char* seed = std::getenv("TESSEL_WRITE_LYT_SEED")) {
            ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, seed)) << seed;
        }
    }

    // The named node taken out of the loaded screen and put alone into the running scene.
    Node* alone(Node* root, const std::string& name) {
        Node* node = root->getChildByName(name);
        EXPECT_NE(node, nullptr) << name;
        if (node) {
            // The parent may hold the last reference, so removing the node could destroy it before
            // the scene takes it. The extra reference bridges that gap and is given back once
            // addChild has taken its own.
            node->retain();
            // The node leaves the loaded tree for good, so a second call with the same name would
            // not find it. Afterwards the scene owns it, and a caller that removes it from the
            // scene must not use the pointer again.
            node->removeFromParent();
            scene()->addChild(node);
            node->release();
        }
        return node;
    }

    std::string sheet, clear, red, green, white, grey, digits, fnt, particles, map, sound, ttf, nested,
        screen;
};

TEST_F(LytRoundTripTest, EveryNodeOfTheScreenHasThePropertiesItsElementGave) {
    std::vector<std::string> calledBack;
    Node* root = LytLoader::getInstance()->createNodeWithFlatBuffersFile(
        screen, [&](Node* child) { calledBack.push_back(child->getName()); });
    ASSERT_NE(root, nullptr);
    scene()->addChild(root);
    // The checks are keyed by node name and run in the order of the keys, not in the order written
    // here. A failed ASSERT inside a check returns from that lambda alone, so the other nodes are
    // still looked at.
    const std::map<std::string, std::function<void(Node*)>> expected = {
        {"sprite",
         [](Node* n) {
             auto* s = dynamic_cast<Sprite*>(n);
             ASSERT_NE(s, nullptr);
             EXPECT_TRUE(rectIs(s->getTextureRect(), 0, 0, 8, 8)) << "the frame of the listed sheet";
         }},
        {"particle",
         [](Node* n) {
             auto* p = dynamic_cast<ParticleSystemQuad*>(n);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
         }},
        {"map",
         [](Node* n) {
             auto* m = dynamic_cast<TMXTiledMap*>(n);
             ASSERT_NE(m, nullptr);
             EXPECT_TRUE(sizeIs(m->getContentSize(), 16, 8));
         }},
        {"audio",
         [](Node* n) {
             // The audio is a component carried by a node. The component is looked up by the name
             // given in the XML, which is also the name of the node.
             auto* audio = dynamic_cast<mosaic::ComAudio*>(n->getComponent("audio"));
             ASSERT_NE(audio, nullptr);
             EXPECT_TRUE(audio->isLoopEnabled());
         }},
        {"button",
         [](Node* n) {
             auto* b = dynamic_cast<ui::Button*>(n);
             ASSERT_NE(b, nullptr);
             EXPECT_TRUE(b->isScale9Enabled());
             EXPECT_TRUE(sizeIs(b->getContentSize(), 40, 20));
             EXPECT_EQ(b->getTitleText(), "OK");
             EXPECT_EQ(b->getTitleFontName(), "DejaVuSans.ttf");
         }},
        {"check",
         [](Node* n) {
             auto* c = dynamic_cast<ui::CheckBox*>(n);
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->isSelected());
             EXPECT_FALSE(c->isEnabled());
         }},
        {"slider",
         [](Node* n) {
             auto* s = dynamic_cast<ui::Slider*>(n);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->getPercent(), 30);
         }},
        {"bar",
         [](Node* n) {
             auto* b = dynamic_cast<ui::LoadingBar*>(n);
             ASSERT_NE(b, nullptr);
             EXPECT_FLOAT_EQ(b->getPercent(), 80);
         }},
        {"image",
         [](Node* n) {
             auto* i = dynamic_cast<ui::ImageView*>(n);
             ASSERT_NE(i, nullptr);
             EXPECT_TRUE(sizeIs(i->getContentSize(), 30, 12));
             EXPECT_TRUE(rectIs(i->getCapInsets(), 4, 4, 8, 8));
         }},
        {"text",
         [](Node* n) {
             auto* t = dynamic_cast<ui::Text*>(n);
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->getFontName(), "DejaVuSans.ttf") << "the font file wins over the name";
             EXPECT_EQ(t->getLabelRenderer()->getLabelEffectType(), LabelEffect::Outline);
         }},
        {"atlas",
         [](Node* n) {
             auto* a = dynamic_cast<ui::TextAtlas*>(n);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->getString(), "42");
         }},
        {"bmfont",
         [this](Node* n) {
             auto* t = dynamic_cast<ui::TextBMFont*>(n);
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->getFntFile(), fnt);
         }},
        {"field",
         [](Node* n) {
             auto* t = dynamic_cast<ui::TextField*>(n);
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->getPlaceHolder(), "name");
             EXPECT_EQ(t->getMaxLength(), 6);
         }},
        {"scroll",
         [](Node* n) {
             auto* s = dynamic_cast<ui::ScrollView*>(n);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->getDirection(), ui::ScrollView::Direction::VERTICAL);
             EXPECT_FLOAT_EQ(s->getInnerContainerSize().height, 90);
         }},
        {"list",
         [](Node* n) {
             auto* l = dynamic_cast<ui::ListView*>(n);
             ASSERT_NE(l, nullptr);
             ASSERT_EQ(l->getItems().size(), 1u) << "a sprite is no item";
             EXPECT_EQ(l->getItems().at(0)->getName(), "item");
             // The element does not mention a gravity; LEFT is what this vertical list is expected
             // to get without one.
             EXPECT_EQ(l->getGravity(), ui::ListView::Gravity::LEFT);
         }},
        {"pages",
         [](Node* n) {
             auto* p = dynamic_cast<ui::PageView*>(n);
             ASSERT_NE(p, nullptr);
             ASSERT_EQ(p->getPages().size(), 2u) << "a text is no page";
             EXPECT_EQ(p->getPages().at(0)->getName(), "page1");
             EXPECT_EQ(p->getPages().at(1)->getName(), "page2");
         }},
        {"gradient",
         [](Node* n) {
             auto* l = dynamic_cast<ui::Layout*>(n);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->getBackGroundColorType(), ui::Layout::BackGroundColorType::GRADIENT);
         }},
        {"nestedRoot", [](Node* n) { EXPECT_NE(n->getChildByName("inner"), nullptr); }},
    };
    for (const auto& [name, check] : expected) {
        SCOPED_TRACE(name);
        // The root of the nested file was written as "nestedRoot", but the options of the outer
        // entry replace its own, so in the loaded tree it has to be looked up as "nested".
        Node* node = name == "nestedRoot" ? root->getChildByName("nested") : root->getChildByName(name);
        ASSERT_NE(node, nullptr);
        check(node);
    }
    // The callback must also report the children that the list and the page view do not take, the
    // items and pages that they do, and a node from inside the nested file.
    for (const char* name : {"notItem", "notPage", "item", "page1", "inner"}) {
        EXPECT_NE(std::find(calledBack.begin(), calledBack.end(), name), calledBack.end()) << name;
    }
}

TEST_F(LytRoundTripTest, TheWidgetsDrawAsTheirOptionsSay) {
    Node* root = LytLoader::createNode(screen);
    ASSERT_NE(root, nullptr);
    scene()->addChild(root);
    // A hidden parent hides its children, so nothing of the screen is drawn at first. alone()
    // moves one node at a time out from under the root and into the scene, which makes it the only
    // widget in the picture.
    root->setVisible(false);

    Node* gradient = alone(root, "gradient");
    renderScene();
    // Rows count from the bottom, so 62 is close to the top of the 64 by 64 area and 1 close to
    // its bottom. Red is in the highest byte of a pixel and blue in the second lowest, and both
    // must be above 0xC0, that is 192 of 255.
    const uint32_t top = pixelAt(32, 62), bottom = pixelAt(32, 1);
    EXPECT_GT(top >> 24, 0xC0u) << "red at the top";
    EXPECT_GT((bottom >> 8) & 0xFF, 0xC0u) << "blue at the bottom";
    // The node has to go before the next widget is drawn, since they overlap in the same small
    // area and the counts below would mix.
    gradient->removeFromParent();

    Node* button = alone(root, "button");
    renderScene();
    // The button covers rows 22 to 41. Row 23 lies in its 4-pixel lower border, away from the
    // title in the middle, so the whole width from 12 to 52 should be red.
    EXPECT_EQ(pixelsInRow(23, kRed, 12, 52), 40) << "the 16-pixel image sliced to the 40-point size";
    int titlePixels = 0;
    for (int x = 12; x < 52; ++x) {
        for (int y = 22; y < 42; ++y) {
            // Glyph edges blend into the red behind them, so the count takes pixels within 40 of
            // white and asks just that there are some. An exact count would depend on how the font
            // is rasterised.
            titlePixels += colourNear(pixelAt(x, y), kWhite, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(titlePixels, 0) << "the title is drawn over the image";
    button->removeFromParent();

    Node* check = alone(root, "check");
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kGrey, 8))
        << "a disabled box shows its disabled background, not " << std::hex << pixelAt(32, 32);
    check->removeFromParent();

    Node* bar = alone(root, "bar");
    renderScene();
    // The bar covers rows 28 to 35, so row 32 runs through its middle and the count along it is
    // the drawn length.
    EXPECT_EQ(pixelsInRow(32, kGreen), 32) << "80 % of 40";
    bar->removeFromParent();

    alone(root, "text");
    renderScene();
    int outline = 0;
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            const uint32_t p = pixelAt(x, y);
            // Strong blue with little red picks out the outline: white glyph pixels have as much
            // red as blue and fail the second test. The comparisons and the && bind before the ?:,
            // so each matching pixel adds one.
            outline += ((p >> 8) & 0xFF) > 0xC0 && (p >> 24) < 0x40 ? 1 : 0;
        }
    }
    EXPECT_GT(outline, 10) << "the blue outline around the glyphs";
}

} // namespace
} // namespace tessel::test
