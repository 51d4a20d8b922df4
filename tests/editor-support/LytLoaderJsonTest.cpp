// The layout loader's JSON path: JSON layouts written by the tests and loaded through createNode, the
// common node options in their order, sprites, nested layouts with their folder and version put back,
// cycles and depth limits, and texts that do not parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteTestSupport.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ComAudio.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/WidgetReader.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "editor-support/timeline/ActionTimelineData.h"
#include "support/LogCapture.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace tessel {
namespace {

using test::writeText;

// A game's widget class: built through the reader of its type.
class JsonGameWidget : public ui::Widget {
public:
    // The function the object factory calls for this type. autorelease gives the first reference
    // to the pool, so a caller that wants the widget to last must retain it or add it to a parent.
    static Ref* make() {
        auto* widget = new JsonGameWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
};
// A namespace-scope object, so the name is tied to make before the tests run. The layouts below
// pick the class by putting this name in the classname of their options.
const ObjectFactory::TypeEntry s_gameWidget("JsonGameWidget", &JsonGameWidget::make);

// Gives the tests two ways to load: layout writes a file to be opened by createNode, and fromText
// hands the text straight to the loader. Files go through path, which records each name so that
// TearDown can drop the timeline a load may have left in the cache.
class LytLoaderJsonTest : public test::SpriteSceneTest {
protected:
    static void SetUpTestSuite() {
        SpriteSceneTest::SetUpTestSuite();
        // The singletons live for the whole run, so they are made here; one first made inside a
        // test would look like something that test left behind.
        LytLoader::getInstance();
        mosaic::GUIReader::getInstance();
        mosaic::WidgetReader::getInstance();
        // The readers are singletons made on first use.
        for (const char* reader : {"LayoutReader", "PageViewReader", "ListViewReader"}) {
            // The result is dropped on purpose: only the making of the singleton matters.
            ObjectFactory::getInstance()->createObject(reader);
        }
        endFrame();
    }
    // Every JSON load hands its file's timeline to the cache, which keeps it for the run: drop those of
    // this test's files.
    void TearDown() override {
        // A name is recorded whether or not a load followed, as with missing.json, so the cache is
        // also asked to drop entries it may not hold. This comes before the base class tears down,
        // while the fixture is still whole.
        for (const std::string& path : _paths) {
            mosaic::timeline::ActionTimelineCache::getInstance()->removeAction(path);
        }
        SpriteSceneTest::TearDown();
    }
    // A file name of the temporary folder whose timeline the test may leave in the cache.
    std::string path(const std::string& name) {
        // A test that builds a file name with folder.file and loads it without coming through here
        // or layout leaves its timeline in the cache. The name is returned as a copy, so later
        // growth of the vector does not touch it.
        _paths.push_back(folder.file(name));
        return _paths.back();
    }
    // Writes the text under the temporary folder and returns its path.
    std::string layout(const std::string& name, const std::string& text) {
        // The local variable hides the method of the same name, hence the explicit this.
        const std::string path = this->path(name);
        // Names may hold a folder, as parts/inner.json does, and opening a file for writing does
        // not create its folder.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(writeText(path, text));
        return path;
    }
    static Node* fromText(const std::string& text) {
        return LytLoader::getInstance()->loadNodeWithContent(text);
    }
    std::vector<std::string> _paths;

    static int actionTagOf(Node* node) {
        // The action tag sits in the node's user object, not in the node. An object of another
        // class, or none, gives -1, which keeps a node without data apart from one whose tag is 0.
        // The node itself must not be null.
        auto* data = dynamic_cast<mosaic::timeline::ActionTimelineData*>(node->getUserObject());
        return data ? data->getActionTag() : -1;
    }
};

TEST_F(LytLoaderJsonTest, CommonOptionsAreAppliedWithTheirDefaultsAndLowBytes) {
    // A null options pointer leaves the options key out of the text altogether, which is a
    // different case from an options object without keys.
    const struct {
        const char* name;
        const char* options;
        bool visible;
        uint8_t opacity;
        ColorRGB color;
    } rows[] = {
        {"no options at all: hidden", nullptr, false, 255, {255, 255, 255}},
        {"visible true", R"({"visible": true})", true, 255, {255, 255, 255}},
        {"visible as a number counts as false", R"({"visible": 1})", false, 255, {255, 255, 255}},
        {"opacity 511 is 255 in its low byte",
         R"({"visible": true, "opacity": 511})",
         true,
         255,
         {255, 255, 255}},
        {"opacity 256 is 0", R"({"visible": true, "opacity": 256})", true, 0, {255, 255, 255}},
        {"colour bytes", R"({"visible": true, "colorR": 258, "colorG": 7})", true, 255, {2, 7, 255}},
        {"wrong types read as defaults",
         R"({"visible": "yes", "opacity": "x", "colorR": [1]})",
         false,
         255,
         {255, 255, 255}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The pointer is tested first because adding a null character pointer to a string is
        // undefined.
        const std::string text =
            row.options
                ? std::string(R"({"nodeTree": {"classname": "Node", "options": )") + row.options + "}}"
                : std::string(R"({"nodeTree": {"classname": "Node"}})");
        Node* node = fromText(text);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->isVisible(), row.visible);
        // Only the low byte counts: 511 is 256 + 255 and gives 255, 256 gives 0. The colours
        // follow the same rule, so a colorR of 258 gives 2, and a channel that is missing or of
        // the wrong type stays at 255.
        EXPECT_EQ(node->getOpacity(), row.opacity);
        EXPECT_EQ(node->getColor(), row.color);
        EXPECT_EQ(node->getTag(), 0);
        // 0 and not -1: the loader attaches action data even to a node that has no options.
        EXPECT_EQ(actionTagOf(node), 0);
    }
}

TEST_F(LytLoaderJsonTest, ATreeThroughCreateNodeKeepsGeometryTagsAndChildOrder) {
    // The tree leaves out scaleY and anchorPointY to show their defaults next to given values, and
    // puts an unknown class between good ones to show that the order of the rest holds.
    const std::string path = layout("screen.json", R"({"nodeTree": {"classname": "Node",
        "options": {"x": 10, "y": -2, "scaleX": 2, "rotation": 30, "anchorPointX": 0, "width": 40,
                    "height": 20, "ZOrder": 3, "visible": true, "tag": 9, "actionTag": 41},
        "children": [
            {"classname": "Node", "options": {"visible": true, "tag": 1}},
            {"classname": "NoSuchClass", "options": {"visible": true},
             "children": [{"classname": "Node", "options": {"tag": 99}}]},
            {"classname": "Sprite", "options": {"visible": true, "tag": 2, "flipX": true}},
            {"classname": "Node", "options": {"visible": true, "tag": 3}}]}})");
    Node* root = LytLoader::createNode(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getPosition(), Vec2(10, -2));
    EXPECT_FLOAT_EQ(root->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(root->getRotation(), 30.0f);
    // The given X of 0 replaces the default, while the missing Y stays at the middle.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_TRUE(test::sizeIs(root->getContentSize(), 40, 20));
    EXPECT_EQ(root->getLocalZOrder(), 3);
    EXPECT_EQ(root->getTag(), 9);
    EXPECT_EQ(actionTagOf(root), 41);
    // The node without a loader is left out with its subtree.
    ASSERT_EQ(root->getChildrenCount(), 3u);
    EXPECT_EQ(root->getChildren().at(0)->getTag(), 1);
    // The sprite is third in the text but second here, as the unknown class takes no slot.
    auto* sprite = dynamic_cast<Sprite*>(root->getChildren().at(1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(root->getChildren().at(2)->getTag(), 3);

    // The same JSON under the editor's other extension must take the same path through createNode.
    const std::string exported = layout("screen.ExportJson", R"({"nodeTree": {"classname": "Node",
        "options": {"visible": true, "tag": 4}}})");
    Node* other = LytLoader::createNode(exported);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getTag(), 4);
}

TEST_F(LytLoaderJsonTest, ASpriteFindsItsImageInTheLayoutsFolder) {
    test::SheetImage image(4, 4, test::kRed);
    // The image is written before the layout, so the folder has to exist before layout would
    // create it.
    std::filesystem::create_directories(folder.file("art"));
    ASSERT_TRUE(test::writePng(folder.file("art/red.png"), image));
    // The file name has no folder, so it can only be found by looking next to the layout, in art.
    const std::string path = layout("art/screen.json", R"({"nodeTree": {"classname": "Sprite",
        "options": {"visible": true, "fileName": "red.png", "x": 2, "y": 2, "anchorPointX": 0,
                    "anchorPointY": 0}}})");
    Node* sprite = LytLoader::createNode(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(test::sizeIs(sprite->getContentSize(), 4, 4));
    scene()->addChild(sprite);
    renderScene();
    // With its anchor at the corner and its position at (2, 2), the 4 by 4 sprite covers pixels 2
    // to 5 each way: (3, 3) lies inside and (7, 7) outside.
    EXPECT_EQ(test::pixelAt(3, 3), test::kRed);
    EXPECT_EQ(test::pixelAt(7, 7), test::kClear);
}

TEST_F(LytLoaderJsonTest, ANestedLayoutPutsBackTheOuterFoldersAndVersion) {
    // The inner file differs from the outer one in both folder and version, so a value left over
    // from it would show in the checks at the end.
    layout("parts/inner.json", R"({"tesselVersion": "3.x", "nodeTree": {"classname": "Node",
        "options": {"visible": true, "tag": 5}}})");
    const std::string outer =
        layout("outer.json", R"({"tesselVersion": "2.1", "nodeTree": {"classname": "Node",
        "options": {"visible": true},
        "children": [{"classname": "SubGraph", "options": {"visible": true, "tag": 8,
                      "fileName": ")" +
                                 folder.file("parts/inner.json") + R"("}}]}})");
    Node* root = LytLoader::createNode(outer);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    // The sub-layout's root takes the outer file's options on top of its own.
    EXPECT_EQ(root->getChildren().at(0)->getTag(), 8);
    LytLoader* loader = LytLoader::getInstance();
    // The + 1 keeps the trailing slash, which the loader's folder is expected to have.
    const std::string outerFolder = outer.substr(0, outer.rfind('/') + 1);
    // After the load the outer values must be back, neither those of parts nor cleared: any entry
    // following the sub-layout in the outer file depends on them.
    EXPECT_EQ(loader->getJsonFolder(), outerFolder);
    // The widget reader holds a file path of its own, so it has to be put back along with the
    // loader's.
    EXPECT_EQ(mosaic::GUIReader::getInstance()->getFilePath(), outerFolder);
    EXPECT_EQ(loader->getEditorVersion(), "2.1");
}

TEST_F(LytLoaderJsonTest, ASubGraphOfAFileBeingLoadedOrTooDeepGetsAnEmptyNode) {
    // The path is needed before the file is written, because the text contains it.
    const std::string self = folder.file("self.json");
    layout("self.json", R"({"nodeTree": {"classname": "Node", "options": {"visible": true},
        "children": [{"classname": "SubGraph", "options": {"visible": true, "fileName": ")" +
                            self + R"("}}]}})");
    test::LogCapture log;
    Node* root = LytLoader::createNode(self);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    // The nested entry still yields a child, but an empty one: the file is not entered a second
    // time, which would otherwise never end.
    EXPECT_EQ(root->getChildren().at(0)->getChildrenCount(), 0u);
    EXPECT_TRUE(log.sawLineContaining("which is already loading"));

    // A chain of distinct files, each nesting the next, stops at the loader's depth.
    const int chain = LytLoader::kMaxNestedFiles + 4;
    for (int i = 0; i < chain; ++i) {
        const std::string next = folder.file(tessel::joinText("chain", i + 1, ".json"));
        layout(tessel::joinText("chain", i, ".json"),
               R"({"nodeTree": {"classname": "SubGraph", "options": {"visible": true, "tag": )" +
                   std::to_string(i) + R"(, "fileName": ")" + next + R"("}}})");
    }
    Node* first = LytLoader::createNode(folder.file("chain0.json"));
    // Reaching the limit cuts the chain short but does not fail the load as a whole.
    ASSERT_NE(first, nullptr);
    // The number is spelled out in this text while the chain's length follows kMaxNestedFiles, so
    // the two have to be kept in step.
    EXPECT_TRUE(log.sawLineContaining("past 16 nested files"));
}

TEST_F(LytLoaderJsonTest, TextThatDoesNotParseOrNestsTooDeeplyIsRefusedWithALogLine) {
    test::LogCapture log;
    EXPECT_EQ(fromText("{\"nodeTree\": {"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("does not parse"));
    // This is valid JSON, but its top level is an array, and a layout has to be an object.
    EXPECT_EQ(fromText("[1, 2]"), nullptr);
    EXPECT_EQ(LytLoader::createNode(path("missing.json")), nullptr);
    EXPECT_TRUE(log.sawLineContaining("file missing or empty"));

    // Deep arrays parse without recursion; deep node objects stop at the depth limit.
    EXPECT_EQ(fromText(std::string(100000, '[')), nullptr);
    std::string deep = R"({"classname": "Node", "options": {"visible": true}})";
    // Built from the inside out: each pass wraps the text so far as the only child of a new node,
    // which ends ten levels past the limit.
    for (int i = 0; i < LytLoader::kMaxJsonNodeDepth + 10; ++i) {
        deep = R"({"classname": "Node", "options": {"visible": true}, "children": [)" + deep + "]}";
    }
    Node* root = fromText(R"({"nodeTree": )" + deep + "}");
    // Too deep a tree is cut, not refused, unlike the texts above.
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Each node has at most one child, so following the first one visits the whole chain. The
    // count starts at 0 for the root, so it gives the levels below it.
    for (Node* node = root; node->getChildrenCount() > 0; node = node->getChildren().at(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, LytLoader::kMaxJsonNodeDepth);
    EXPECT_TRUE(log.sawLineContaining("nested deeper than"));
}

TEST_F(LytLoaderJsonTest, WidgetChildrenOfAPlainWidgetMoveByItsAnchorOffsetUnlessTheVersionIs3x) {
    // Parent 40 x 20 anchored at its centre; the child at (1, 2).
    const std::string widgets = R"({"classname": "Widget", "options": {"classname": "JsonGameWidget",
        "width": 40, "height": 20, "anchorPointX": 0.5, "anchorPointY": 0.5, "visible": true, "actionTag": 6,
        "skewX": 3},
        "children": [{"classname": "Widget", "options": {"classname": "JsonGameWidget", "x": 1, "y": 2,
                      "visible": true}}]})";
    const struct {
        const char* version;
        // Where the child moves, it moves by the parent's size times its anchor: 40 * 0.5 + 1 = 21
        // and 20 * 0.5 + 2 = 12. The version has to be exactly 3.x to keep (1, 2); 3.x.0 is
        // treated like the older ones.
        Vec2 expected;
    } rows[] = {{"", {21, 12}},
                {R"("tesselVersion": "2.1",)", {21, 12}},
                {R"("tesselVersion": "3.x",)", {1, 2}},
                {R"("tesselVersion": "3.x.0",)", {21, 12}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // Each version text brings its own comma, so the row without a version still gives valid
        // JSON.
        Node* root = fromText(tessel::joinText("{", row.version, R"("nodeTree": )", widgets, "}"));
        ASSERT_NE(dynamic_cast<JsonGameWidget*>(root), nullptr);
        EXPECT_EQ(actionTagOf(root), 6);
        EXPECT_FLOAT_EQ(root->getSkewX(), 3.0f);
        ASSERT_EQ(root->getChildrenCount(), 1u);
        EXPECT_EQ(root->getChildren().at(0)->getPosition(), row.expected);
    }
    // Under a layout, and for a plain node under a widget, nothing moves.
    Node* layout = fromText(R"({"nodeTree": {"classname": "Panel", "options": {"classname": "Panel"},
        "children": [{"classname": "Widget", "options": {"classname": "JsonGameWidget", "x": 1, "y": 2,
                      "visible": true}}]}})");
    ASSERT_NE(dynamic_cast<ui::Layout*>(layout), nullptr);
    ASSERT_EQ(layout->getChildrenCount(), 1u);
    // The same child as above, in a parent that is a layout, stays where its options put it.
    EXPECT_EQ(layout->getChildren().at(0)->getPosition(), Vec2(1, 2));
    // A widget entry without its class name in the options builds nothing.
    EXPECT_EQ(fromText(R"({"nodeTree": {"classname": "Button", "options": {}}})"), nullptr);
}

TEST_F(LytLoaderJsonTest, PageViewsTakeLayoutsAsPagesAndListViewsTakeWidgetsAsItems) {
    test::LogCapture log;
    Node* root = fromText(R"({"nodeTree": {"classname": "Node", "options": {"visible": true}, "children": [
        {"classname": "PageView", "options": {"classname": "PageView", "name": "pages", "width": 100,
                                              "height": 50, "visible": true},
         "children": [{"classname": "Panel", "options": {"classname": "Panel", "name": "p0"}},
                      {"classname": "Widget", "options": {"classname": "JsonGameWidget", "name": "stray"}},
                      {"classname": "Panel", "options": {"classname": "Panel", "name": "p1"}}]},
        {"classname": "ListView", "options": {"classname": "ListView", "name": "list", "visible": true},
         "children": [{"classname": "Widget", "options": {"classname": "JsonGameWidget", "name": "i0"}},
                      {"classname": "Node", "options": {"tag": 7}},
                      {"classname": "Widget", "options": {"classname": "JsonGameWidget", "name": "i1"}}]}]}})");
    ASSERT_NE(root, nullptr);
    // The lines are taken out of the capture once and kept, since two messages are looked for in
    // them.
    const std::vector<std::string> lines = log.takeLines();
    auto sawLine = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    auto* pages = dynamic_cast<ui::PageView*>(root->getChildByName("pages"));
    ASSERT_NE(pages, nullptr);
    // Only layouts become pages; the plain widget is left out with a log line.
    ASSERT_EQ(pages->getPages().size(), 2u);
    // The child count is checked as well as the pages, so that the stray widget cannot have
    // slipped in as an ordinary child.
    EXPECT_EQ(pages->getChildrenCount(), 2u);
    EXPECT_TRUE(sawLine("a child of page view 'pages' is no layout"));
    // Positions are read only after a layout pass, which is what places the pages.
    pages->doLayout();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // p1 is the third entry in the text but the page at index 1, since the stray between the
        // two takes no index.
        EXPECT_EQ(pages->getPage(std::ptrdiff_t(i))->getName(), tessel::joinText("p", i));
        // Pages lie side by side, one view width apart: the first at 0 and the second at 100.
        EXPECT_EQ(pages->getPage(std::ptrdiff_t(i))->getPosition(), Vec2(100.0f * float(i), 0));
    }

    auto* list = dynamic_cast<ui::ListView*>(root->getChildByName("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(0)->getName(), "i0");
    EXPECT_EQ(list->getItem(1)->getName(), "i1");
    // The plain node is not an item, and looking it up by tag shows that it is not a child of the
    // list either.
    EXPECT_EQ(list->getChildByTag(7), nullptr);
    EXPECT_TRUE(sawLine("a child of list view 'list' is no widget"));
}

TEST_F(LytLoaderJsonTest, AudioComponentsTakeTheirComponentObjectsKeysAndPlayNothing) {
    const struct {
        const char* name;
        const char* component;
        const char* componentName; // null: no component is added
        bool enabled;
        const char* filePath;
        bool loop;
    } rows[] = {
        {"every key",
         R"({"componentType": "ComAudio", "componentName": "steps", "componentEnabled": true,
             "comAudioFilePath": "sfx/step.wav", "comAudioloop": true})",
         "steps", true, "sfx/step.wav", true},
        {"no keys: unnamed and disabled", R"({"componentType": "ComAudio"})", "", false, "", false},
        {"wrong types read as defaults",
         R"({"componentType": "ComAudio", "componentName": 3, "componentEnabled": 1,
             "comAudioFilePath": [], "comAudioloop": "yes"})",
         "", false, "", false},
        {"an unknown type builds nothing", R"({"componentType": "ComVideo", "componentName": "v"})", nullptr,
         false, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node =
            fromText(std::string(R"({"nodeTree": {"classname": "Node", "options": {"components": [)") +
                     row.component + "]}}}");
        ASSERT_NE(node, nullptr);
        if (row.componentName == nullptr) {
            // Looked up by the name given in the JSON, so a component of the unknown type would be
            // found if one had been added.
            EXPECT_EQ(node->getComponent("v"), nullptr);
            // The checks below need a component, and this row has none.
            continue;
        }
        auto* audio = dynamic_cast<mosaic::ComAudio*>(node->getComponent(row.componentName));
        ASSERT_NE(audio, nullptr);
        // The component must be attached to the node, not just made and filled in.
        EXPECT_EQ(audio->getOwner(), node);
        EXPECT_EQ(audio->isEnabled(), row.enabled);
        EXPECT_EQ(audio->getFilePath(), row.filePath);
        EXPECT_EQ(audio->isLoopEnabled(), row.loop);
        // Loading only stores the path and the flags; even the row that is enabled and looped must
        // not start playback.
        EXPECT_FALSE(audio->isPlayingOwnMusic());
    }
}

TEST_F(LytLoaderJsonTest, TheFilesTimelineIsHandedToTheCacheUnderItsName) {
    // The action object sits beside nodeTree in the same file, so loading the layout is enough to
    // read the timeline as well.
    const std::string file = layout("animated.json", R"({"nodeTree": {"classname": "Node",
        "options": {"visible": true}}, "action": {"duration": 12, "speed": 0.5, "timelines": []}})");
    ASSERT_NE(LytLoader::createNode(file), nullptr);
    // Gone from the disk: the cache answers from what the layout load gave it.
    std::filesystem::remove(file);
    mosaic::timeline::ActionTimeline* action =
        mosaic::timeline::ActionTimelineCache::getInstance()->createActionFromJson(file);
    ASSERT_NE(action, nullptr);
    // The values match the action object in the text, which shows that the entry is this file's
    // timeline and not an empty one.
    EXPECT_EQ(action->getDuration(), 12);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.5f);
}

} // namespace
} // namespace tessel
