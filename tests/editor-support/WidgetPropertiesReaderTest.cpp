// The older UI layout documents: class-name mapping and the reader of a name or of a widget's own type,
// design sizes, the attachment rule, custom properties without handlers, and JSON and binary documents
// written by the tests with their animation sections.
#include "editor-support/mosaic/WidgetPropertiesReader0300.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "2d/SpriteTestSupport.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ActionManagerEx.h"
#include "editor-support/mosaic/ActionNode.h"
#include "editor-support/mosaic/ActionObject.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/GUIReader.h"
#include "support/BinaryTreeWriter.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextBMFont.h"

namespace mosaic {
namespace {

using tessel::Size;
using tessel::Vec2;
using tessel::ui::Widget;

// A game's own layout class, known to the factory but with no reader of its own.
class GameLayout : public tessel::ui::Layout {
public:
    // Gives the object to the autorelease pool, so the caller owns nothing and must retain the
    // layout, or attach it to a parent, to keep it past the pool's next drain.
    static tessel::Ref* make() {
        auto* layout = new GameLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
};
// A namespace-scope object, so the name is in place before any test runs. The string must equal
// the "classname" used in the test documents, since creation goes by that name.
const tessel::ObjectFactory::TypeEntry s_gameLayout("GameLayout", &GameLayout::make);

// A game's own scrolling views, with no reader of their own; the list view is known to the factory.
template <class View> class GameView : public View {
public:
    // Calls whichever init the base view provides, so one template serves the list, page and
    // scroll views.
    static tessel::Ref* make() {
        auto* view = new GameView();
        view->init();
        view->autorelease();
        return view;
    }
};
using GameListView = GameView<tessel::ui::ListView>;
using GamePageView = GameView<tessel::ui::PageView>;
using GameScrollView = GameView<tessel::ui::ScrollView>;
// The page and scroll subclasses need no such entry: no document names them, and the tests that
// use them call make() directly.
const tessel::ObjectFactory::TypeEntry s_gameListView("GameListView", &GameListView::make);

// A game's own widget class: the widget reader of its type applies the common options.
class GameWidget : public Widget {
public:
    static tessel::Ref* make() {
        auto* widget = new GameWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
};
// The documents below use this class for their plain nodes and for the items of the list, so most
// of the built trees depend on this entry.
const tessel::ObjectFactory::TypeEntry s_gameWidget("GameWidget", &GameWidget::make);

// Widgets draw with shader programs: the GL fixture of the sprite tests.
class WidgetPropertiesReaderTest : public tessel::test::SpriteSceneTest {
protected:
    // The order matters: the base fixture comes first, and the engine's readers must be registered
    // before any of them is asked for by name. The rest creates the singletons and the readers
    // once for the suite, so that no single test is the one to bring them into being.
    static void SetUpTestSuite() {
        SpriteSceneTest::SetUpTestSuite();
        // The widget readers resolve by name through the loader's table.
        tessel::LytLoader::registerEngineReaders();
        GUIReader::getInstance();
        ActionManagerEx::getInstance();
        // The returned readers are dropped on purpose; the call is made for its effect of creating
        // them ahead of the tests.
        WidgetPropertiesReader::createReaderByName("WidgetReader");
        for (const char* name : {"LayoutReader", "ListViewReader", "PageViewReader", "ScrollViewReader"}) {
            WidgetPropertiesReader::createReaderByName(name);
        }
        Widget::create();
        endFrame();
    }
    // Runs before the base fixture's own teardown, while the widgets' surroundings are still up.
    void TearDown() override {
        // The manager keeps each file's actions for the run: leave none behind.
        rapidjson::Document empty;
        empty.SetObject();
        // Loading an empty object under the same name replaces the actions of the last test. One
        // name is enough, since each document here is called "doc.json" and the one loaded as
        // "ui/doc.json" is also found under that base name.
        ActionManagerEx::getInstance()->loadFromJson("doc.json", empty, nullptr);
        SpriteSceneTest::TearDown();
    }
    // A parse error is reported with the text but does not stop the test, because a fatal
    // assertion cannot be used in a function that returns a value. The caller then gets a document
    // in an error state.
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    // GoogleTest constructs the fixture anew for each test, so no reader state passes from one
    // document to the next.
    std::unique_ptr<WidgetPropertiesReader0300> _reader = std::make_unique<WidgetPropertiesReader0300>();
};

TEST_F(WidgetPropertiesReaderTest, OlderClassNamesMapToWidgetsAndTheirReaders) {
    // Each row gives the older name, the widget class it maps to and the reader's name. Several
    // older names may share one class, as TextArea and Label both become Text, while ListView and
    // Slider map to themselves. The reader's name is in each row the mapped class with "Reader"
    // added, not the older name with it.
    const struct {
        const char* name;
        const char* widgetClass;
        const char* readerName;
    } rows[] = {
        {"Panel", "Layout", "LayoutReader"},
        {"TextArea", "Text", "TextReader"},
        {"TextButton", "Button", "ButtonReader"},
        {"Label", "Text", "TextReader"},
        {"LabelAtlas", "TextAtlas", "TextAtlasReader"},
        {"LabelBMFont", "TextBMFont", "TextBMFontReader"},
        {"ListView", "ListView", "ListViewReader"},
        {"Slider", "Slider", "SliderReader"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WidgetPropertiesReader::mapWidgetClassName(row.name), row.widgetClass);
        EXPECT_EQ(WidgetPropertiesReader::getReaderName(row.name), row.readerName);
    }
    // Creation accepts the older names directly, so "Panel" must yield a layout without the caller
    // mapping it first.
    EXPECT_NE(dynamic_cast<tessel::ui::Layout*>(WidgetPropertiesReader::createWidgetByClassName("Panel")),
              nullptr);
    EXPECT_NE(
        dynamic_cast<tessel::ui::TextBMFont*>(WidgetPropertiesReader::createWidgetByClassName("LabelBMFont")),
        nullptr);
    // An unknown class gives null rather than some default widget; the tree builder relies on this
    // to leave such nodes out.
    EXPECT_EQ(WidgetPropertiesReader::createWidgetByClassName("NoSuchWidget"), nullptr);
    // A factory object that is no widget gives none.
    EXPECT_EQ(WidgetPropertiesReader::createWidgetByClassName("WidgetReader"), nullptr);
    EXPECT_NE(WidgetPropertiesReader::createReaderByName("WidgetReader"), nullptr);
    // The lookup wants the reader's full name. A widget's class name gives null, so callers have
    // to go through getReaderName first.
    EXPECT_EQ(WidgetPropertiesReader::createReaderByName("Button"), nullptr);
}

// Checks the type lookup with real objects, since a game's subclass has a name that no built-in
// reader answers to.
TEST_F(WidgetPropertiesReaderTest, AWidgetsReaderIsThatOfItsNearestBuiltInType) {
    // A list view is also a scroll view and a layout, so several readers would fit it. The
    // expected one is the most derived match, which means that a lookup testing for the layout
    // first would fail on the scrolling rows. The null row expects an empty name and no crash.
    const struct {
        Widget* widget;
        const char* readerName;
    } rows[] = {
        {tessel::ui::Button::create(), "ButtonReader"},
        {tessel::ui::TextBMFont::create(), "TextBMFontReader"},
        {tessel::ui::Text::create(), "TextReader"},
        {tessel::ui::Layout::create(), "LayoutReader"},
        {dynamic_cast<Widget*>(GameLayout::make()), "LayoutReader"},
        // Subclasses of the scrolling views, which derive from the scroll view and the layout in turn.
        {dynamic_cast<Widget*>(GameListView::make()), "ListViewReader"},
        {dynamic_cast<Widget*>(GamePageView::make()), "PageViewReader"},
        {dynamic_cast<Widget*>(GameScrollView::make()), "ScrollViewReader"},
        {tessel::ui::ListView::create(), "ListViewReader"},
        {Widget::create(), "WidgetReader"},
        {nullptr, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.readerName);
        EXPECT_EQ(WidgetPropertiesReader::getReaderNameForWidget(row.widget), row.readerName);
    }
}

// Children of a plain widget are stored relative to its anchor point, so attaching has to shift
// them by the anchor's distance from the corner. The three parts try a percent child, an absolute
// child, and a layout as the parent.
TEST_F(WidgetPropertiesReaderTest, ChildrenOfAPlainWidgetMoveByItsAnchorAndThoseOfALayoutDoNot) {
    tessel::ui::Button* button = tessel::ui::Button::create();
    // Switched off before the size is set, so that the button keeps the 40 x 20 from which the
    // offsets below are worked out.
    button->setIgnoreSize(false);
    button->setContentSize(Size(40, 20));
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    Widget* percent = Widget::create();
    percent->setPositionType(Widget::PositionType::PERCENT);
    percent->setPositionPercent(Vec2(0.1f, 0.2f));
    // For a percent position the anchor is added as a fraction, without the parent's size: 0.1 +
    // 0.5 = 0.6 and 0.2 + 0.5 = 0.7.
    WidgetPropertiesReader0300::attachChild(button, percent);
    EXPECT_FLOAT_EQ(percent->getPositionPercent().x, 0.6f);
    EXPECT_FLOAT_EQ(percent->getPositionPercent().y, 0.7f);
    EXPECT_EQ(percent->getParent(), button);

    Widget* absolute = Widget::create();
    absolute->setPositionXY(1, 2);
    // For an absolute position the anchor is scaled by the parent's size: 1 + 0.5 * 40 = 21 and 2
    // + 0.5 * 20 = 12.
    WidgetPropertiesReader0300::attachChild(button, absolute);
    EXPECT_EQ(absolute->getPosition(), Vec2(21, 12));

    tessel::ui::Layout* layout = tessel::ui::Layout::create();
    layout->setContentSize(Size(40, 20));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    Widget* kept = Widget::create();
    kept->setPositionXY(1, 2);
    // The layout has the same size and anchor as the button, so the unchanged (1, 2) can only come
    // from the parent's type.
    WidgetPropertiesReader0300::attachChild(layout, kept);
    EXPECT_EQ(kept->getPosition(), Vec2(1, 2));
    EXPECT_EQ(kept->getParent(), layout);
}

TEST_F(WidgetPropertiesReaderTest, AJsonDocumentBuildsItsTreeSizesItsLayoutRootAndLoadsItsActions) {
    // The document holds a known child and an unknown class with a known child inside it. The
    // hero's "actiontag" of 3 is what the animation's "ActionTag" of 3 refers to; if the two
    // numbers differ, the action finds no target.
    rapidjson::Document document = parse(R"({"designWidth": 0, "designHeight": 480,
        "widgetTree": {"classname": "Panel", "options": {},
            "children": [{"classname": "GameWidget", "options": {"name": "hero", "x": 5, "y": 6, "actiontag": 3,
                                                          "visible": true}},
                         {"classname": "NoSuchWidget", "children": [{"classname": "GameWidget"}]}]},
        "animation": {"actionlist": [{"name": "walk", "unittime": 0.1, "actionnodelist": [{"ActionTag": 3,
            "actionframelist": [{"frameid": 0, "positionx": 5}, {"frameid": 10, "positionx": 15}]}]}]}})");
    // The path is used in two ways: the design size is asked for by the full "ui/doc.json", while
    // the actions are filed under "doc.json" without the folder.
    Widget* root = _reader->createWidgetFromJson(document, "", "ui/doc.json");
    ASSERT_NE(dynamic_cast<tessel::ui::Layout*>(root), nullptr);
    // Width 0: the stored design size is the window's; the layout root still takes (0, 480).
    EXPECT_EQ(root->getContentSize().width, 0.0f);
    EXPECT_EQ(root->getContentSize().height, 480.0f);
    const Size window = tessel::Director::getInstance()->getWinSize();
    // One zero side is enough to drop the stored design size as a whole: the height comes from the
    // window too, although the document gives 480.
    EXPECT_EQ(GUIReader::getInstance()->getDesignSize("ui/doc.json").width, window.width);
    EXPECT_EQ(GUIReader::getInstance()->getDesignSize("ui/doc.json").height, window.height);

    // The unknown class is left out; its child has no parent to join.
    ASSERT_EQ(root->getChildrenCount(), 1u);
    auto* hero = dynamic_cast<GameWidget*>(root->getChildByName("hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getPosition(), Vec2(5, 6));

    const auto* actions = ActionManagerEx::getInstance()->getActionObjects("doc.json");
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->size(), 1u);
    // The action node must hold the very widget built from this document, which shows that the tag
    // was looked up in the finished tree.
    EXPECT_EQ(actions->at(0)->getActionNodes().at(0)->getTargetNode(), hero);
}

// The custom property text is deliberately not valid JSON. With no handler for the class nothing
// may depend on its content, and the widget must still be built as the game's own class.
TEST_F(WidgetPropertiesReaderTest, AGameClassWithoutAHandlerGetsItsTypesReaderAndNoCustomProperties) {
    tessel::Ref* object = nullptr;
    GUIReader::CustomPropertyHandler method = nullptr;
    // Confirms the precondition: if some handler were registered for the class, the rest of the
    // test would take another path.
    EXPECT_FALSE(GUIReader::getInstance()->findCustomHandler("GameLayout", &object, &method));
    rapidjson::Document document = parse(R"({"widgetTree": {"classname": "GameLayout",
        "options": {"customProperty": "{not json", "width": 30, "height": 10}}})");
    Widget* root = _reader->createWidgetFromJson(document, "", "doc.json");
    ASSERT_NE(dynamic_cast<GameLayout*>(root), nullptr);
}

// A page view of three pages, a list view subclass of two items and a plain widget with one child, in
// whichever form the document came.
void expectPagesItemsAndAnchorOffset(Widget* root) {
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 3u);
    auto* pages = dynamic_cast<tessel::ui::PageView*>(root->getChildByName("pages"));
    ASSERT_NE(pages, nullptr);
    // Pages are counted twice, in the view's page list and among its children, as a page attached
    // as an ordinary child would show up in the second count alone.
    ASSERT_EQ(pages->getPages().size(), 3u);
    EXPECT_EQ(pages->getChildrenCount(), 3u);
    // The pages' places are worked out by the layout pass, so it is run by hand before any
    // position is read.
    pages->doLayout();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The pages state nothing but a name in the document, so both their width of 100 and their
        // places at 0, 100 and 200 must come from the view.
        Widget* page = pages->getPage(std::ptrdiff_t(i));
        EXPECT_EQ(page->getName(), tessel::joinText("p", i));
        // Pages sit side by side, the first one in view, each the size of the view.
        EXPECT_EQ(page->getPosition(), Vec2(100.0f * float(i), 0));
        EXPECT_EQ(page->getContentSize().width, 100.0f);
    }

    auto* list = dynamic_cast<GameListView*>(root->getChildByName("list"));
    // The document stores the direction as 1, which has to arrive as VERTICAL.
    ASSERT_NE(list, nullptr);
    // The subclass was read by the list view's reader: the direction is the list's own option.
    EXPECT_EQ(list->getDirection(), tessel::ui::ScrollView::Direction::VERTICAL);
    // Checks the list's own item list, in document order; merely being children of the view would
    // not fill it.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(0)->getName(), "i0");
    EXPECT_EQ(list->getItem(1)->getName(), "i1");

    // Under a plain widget (40 x 20, anchored at its centre) the child still moves by the anchor offset.
    Widget* plain = dynamic_cast<Widget*>(root->getChildByName("plain"));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->getChildrenCount(), 1u);
    EXPECT_EQ(plain->getChildren().at(0)->getPosition(), Vec2(21, 12));
}

TEST_F(WidgetPropertiesReaderTest, AJsonDocumentAttachesPagesAndItemsAndKeepsTheAnchorOffset) {
    // The plain node sets "ignoreSize" to false so that its 40 x 20 takes effect. Its child at (1,
    // 2) then has an offset of (20, 10) to move by.
    rapidjson::Document document = parse(R"({"widgetTree": {"classname": "Panel",
        "options": {"width": 100, "height": 50},
        "children": [
            {"classname": "PageView", "options": {"name": "pages", "width": 100, "height": 50},
             "children": [{"classname": "Panel", "options": {"name": "p0"}},
                          {"classname": "Panel", "options": {"name": "p1"}},
                          {"classname": "Panel", "options": {"name": "p2"}}]},
            {"classname": "GameListView", "options": {"name": "list", "width": 40, "height": 60, "direction": 1},
             "children": [{"classname": "GameWidget", "options": {"name": "i0"}},
                          {"classname": "GameWidget", "options": {"name": "i1"}}]},
            {"classname": "GameWidget", "options": {"name": "plain", "ignoreSize": false, "width": 40,
                                                    "height": 20},
             "children": [{"classname": "GameWidget", "options": {"name": "kid", "x": 1, "y": 2}}]}]}})");
    expectPagesItemsAndAnchorOffset(_reader->createWidgetFromJson(document, "", "doc.json"));
}

// The binary form: containers are objects named by their value, leaves string members named by the pool.
struct Item {
    // The member's name. Elements of an array leave it empty.
    std::string name;
    // Written for leaves only; for an object or an array the value slot carries the name instead,
    // and this text is not used.
    std::string value;
    // Followed for objects and arrays only; a leaf's children would be left out of the image.
    std::vector<Item> children;
    int kind; // 0 leaf, 3 object, 4 array
};

// Lays the tree out breadth first, so that the children of each container sit in one unbroken run
// of records. Record 0 is set aside for the root. With a root of four members these take records 1
// to 4, and if the second is an object with two members of its own, those become records 5 and 6
// and its children offset is 5 * 16 = 80.
std::vector<unsigned char> binaryDocument(const Item& root) {
    tessel::test::BinaryTreeWriter writer;
    const int objectKind = writer.objectKind("Object", {});
    std::vector<tessel::test::BinaryTreeWriter::Record> records(1);
    std::vector<std::pair<const Item*, size_t>> queue{{&root, 0}};
    for (size_t q = 0; q < queue.size(); ++q) {
        // The pair is copied, not referenced: the loop appends to the queue further down, and a
        // reallocation would leave a reference dangling. The item pointers stay valid because they
        // point into the caller's tree.
        const auto [item, index] = queue[q];
        tessel::test::BinaryTreeWriter::Record record;
        if (item->kind == 3) {
            // All objects share the one kind registered above. An array differs from an object in
            // leaving this index at the record's default.
            record.objectIndex = static_cast<int16_t>(objectKind);
            record.valueOffset = writer.string(item->name);
        } else if (item->kind == 4) {
            record.valueOffset = writer.string(item->name);
        } else {
            record.attributeIndex = 0;
            record.childCount = 5;
            record.valueOffset = writer.string(item->value);
            // In a leaf this field points at the name in the string pool, not at records, so the
            // container step below must not run for kind 0 and overwrite it.
            record.childrenOffset = writer.string(item->name);
        }
        if (item->kind != 0) {
            // The count is narrowed to eight bits, so a container in these documents can hold at
            // most 255 children.
            record.childCount = static_cast<uint8_t>(item->children.size());
            // Must be taken before the loop grows the vector: the current record count is the
            // index of the first child, and each record takes 16 bytes.
            record.childrenOffset = static_cast<uint32_t>(records.size() * 16);
            for (const Item& child : item->children) {
                queue.emplace_back(&child, records.size());
                records.emplace_back();
            }
        }
        // Stored by index once the children have been appended, since growing the vector may have
        // moved the records.
        records[index] = record;
    }
    // Written only when all are complete, and in index order, because the offsets above were
    // computed from the indices.
    for (const auto& record : records) {
        writer.record(record);
    }
    return writer.image(false);
}

// The binary reader acts on each member as it meets it, so the place of a member decides whether
// it counts. The document puts one design side before the tree and the other after it.
TEST_F(WidgetPropertiesReaderTest, ABinaryDocumentTakesItsMembersInStoredOrder) {
    const Item child{
        "", "", {{"classname", "GameWidget", {}, 0}, {"options", "", {{"name", "kid", {}, 0}}, 3}}, 3};
    // When the tree is reached only the height of 200 is known, so the root becomes 0 x 200 and
    // the design size falls back to the window's. The "stray" leaf among the children is no widget
    // and must be passed over, leaving one child.
    const Item document{
        "",
        "",
        {
            {"designHeight", "200", {}, 0},
            {"widgetTree",
             "",
             {{"classname", "Panel", {}, 0}, {"children", "", {child, {"stray", "x", {}, 0}}, 4}},
             3},
            // Stored after the tree: neither the design size nor the root's size takes it.
            {"designWidth", "300", {}, 0},
            {"animation", "", {{"actionlist", "", {}, 4}}, 3},
        },
        3};
    const std::vector<unsigned char> image = binaryDocument(document);
    BinaryJsonReader reader;
    ASSERT_TRUE(reader.readBuffer(image.data(), image.size()));
    Widget* root = _reader->createWidgetFromBinary(&reader, reader.getRootNode(), "doc.json");
    ASSERT_NE(dynamic_cast<tessel::ui::Layout*>(root), nullptr);
    EXPECT_EQ(root->getContentSize().width, 0.0f);
    EXPECT_EQ(root->getContentSize().height, 200.0f);
    const Size window = tessel::Director::getInstance()->getWinSize();
    EXPECT_EQ(GUIReader::getInstance()->getDesignSize("doc.json").width, window.width);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_NE(root->getChildByName("kid"), nullptr);
    const auto* actions = ActionManagerEx::getInstance()->getActionObjects("doc.json");
    ASSERT_NE(actions, nullptr);
    // An action list with no entries still files the document under its name: the lookup gives an
    // empty list, not null.
    EXPECT_TRUE(actions->empty());

    // A "children" member that is no array is ignored.
    const Item flat{
        "", "", {{"widgetTree", "", {{"classname", "Panel", {}, 0}, {"children", "", {child}, 3}}, 3}}, 3};
    const std::vector<unsigned char> flatImage = binaryDocument(flat);
    BinaryJsonReader flatReader;
    ASSERT_TRUE(flatReader.readBuffer(flatImage.data(), flatImage.size()));
    Widget* flatRoot = _reader->createWidgetFromBinary(&flatReader, flatReader.getRootNode(), "doc.json");
    ASSERT_NE(flatRoot, nullptr);
    EXPECT_EQ(flatRoot->getChildrenCount(), 0u);
}

TEST_F(WidgetPropertiesReaderTest, ABinaryDocumentAttachesPagesAndItemsAndKeepsTheAnchorOffset) {
    // A widget node of the binary form: its class, its options as string members, its children.
    auto widget = [](const std::string& className, std::vector<Item> options, std::vector<Item> children) {
        std::vector<Item> members{{"classname", className, {}, 0}, {"options", "", std::move(options), 3}};
        // A widget without children gets no "children" member at all, rather than an empty array.
        if (!children.empty()) {
            members.push_back({"children", "", std::move(children), 4});
        }
        // The node is left unnamed, which suits an array element; the root of the tree gets its
        // name further down.
        return Item{"", "", std::move(members), 3};
    };
    auto named = [](const std::string& name) { return Item{"name", name, {}, 0}; };
    // Mirrors the JSON document of the earlier test member by member, with numbers and flags as
    // text: the direction is "1" and false is "0". A change to one of the two documents must be
    // made in the other, as they share their expectations.
    const Item tree = widget(
        "Panel", {{"width", "100", {}, 0}, {"height", "50", {}, 0}},
        {widget("PageView", {named("pages"), {"width", "100", {}, 0}, {"height", "50", {}, 0}},
                {widget("Panel", {named("p0")}, {}), widget("Panel", {named("p1")}, {}),
                 widget("Panel", {named("p2")}, {})}),
         widget("GameListView",
                {named("list"), {"width", "40", {}, 0}, {"height", "60", {}, 0}, {"direction", "1", {}, 0}},
                {widget("GameWidget", {named("i0")}, {}), widget("GameWidget", {named("i1")}, {})}),
         widget("GameWidget",
                {named("plain"), {"ignoreSize", "0", {}, 0}, {"width", "40", {}, 0}, {"height", "20", {}, 0}},
                {widget("GameWidget", {named("kid"), {"x", "1", {}, 0}, {"y", "2", {}, 0}}, {})})});
    Item document{"", "", {tree}, 3};
    // The tree was copied in without a name, and the reader finds it by this one. That is why the
    // document is not const here.
    document.children[0].name = "widgetTree";
    const std::vector<unsigned char> image = binaryDocument(document);
    BinaryJsonReader reader;
    ASSERT_TRUE(reader.readBuffer(image.data(), image.size()));
    expectPagesItemsAndAnchorOffset(
        _reader->createWidgetFromBinary(&reader, reader.getRootNode(), "doc.json"));
}

} // namespace
} // namespace mosaic
