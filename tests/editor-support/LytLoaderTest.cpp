// The layout loader over files built by the tests: the tree and its options, reader names, nested
// files, and files that are cut short or damaged.
#include "editor-support/LytLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ProjectNodeReader.h"
#include "editor-support/mosaic/SingleNodeReader.h"
#include "editor-support/mosaic/WidgetCallBackHandlerProtocol.h"
#include "editor-support/mosaic/WidgetReader.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"
#include "support/LytFileBuilder.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

using mosaic::ComExtensionData;
using test::LytFileBuilder;
using test::NodeOptionsSpec;

// Fields other than the name keep the defaults of NodeOptionsSpec, so a test that just has to find
// a node again by name says nothing about its position, colour or size.
NodeOptionsSpec named(const std::string& name) {
    NodeOptionsSpec spec;
    spec.name = name;
    return spec;
}

// A game reader reached through a custom class name: builds a plain node and counts its calls.
class GameNodeReader : public Ref, public mosaic::NodeReaderProtocol {
public:
    // The reader is allocated on first use and not released here, so it stays alive for the run.
    // SetUpTestSuite asks for it before a test takes a live-object count; a first use inside a
    // counted load would show up as a leaked object.
    static GameNodeReader* getInstance() {
        static auto* s_reader = new GameNodeReader();
        return s_reader;
    }
    static Ref* createInstance() { return getInstance(); }
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement*, flatbuffers::FlatBufferBuilder*) override {
        // The tests write options through LytFileBuilder, so the XML-writing half of the protocol
        // has nothing to do here and gives a null offset.
        return {};
    }
    void setPropsWithFlatBuffers(Node* node, const flatbuffers::Table* options) override {
        // NodeReader has to run first, because the next line reads back the name it has just set.
        // An entry named "g" becomes "game:g", and that prefix is how a test can tell that this
        // reader built the node.
        mosaic::NodeReader::getInstance()->setPropsWithFlatBuffers(node, options);
        node->setName(tessel::joinText("game:", node->getName()));
    }
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        Node* node = Node::create();
        setPropsWithFlatBuffers(node, options);
        return node;
    }
};

// Constructing this object registers the factory function under the name during static
// initialisation. The loader reaches it from the custom class name "GameNode", to which "Reader"
// is added.
const ObjectFactory::TypeEntry s_gameReader("GameNodeReader", &GameNodeReader::createInstance);

// A game node that hands out callbacks by name; each one records the handler's and the sender's names.
class HandlerNode : public Node, public mosaic::WidgetCallBackHandlerProtocol {
public:
    // The reference that comes with new is handed to the autorelease pool. A caller that wants the
    // node past the end of the frame has to give it a parent or retain it.
    static HandlerNode* create() {
        auto* node = new HandlerNode();
        node->init();
        node->autorelease();
        return node;
    }
    // One list is shared by the callbacks of all handler nodes, so a test can see the order and
    // the owner of what fired. It comes back by reference because the tests clear it before they
    // release a widget; entries from earlier steps would otherwise still be in it.
    static std::vector<std::string>& fired() {
        static std::vector<std::string> s_fired;
        return s_fired;
    }
    ui::Widget::TouchCallback onLocateTouchCallback(const std::string& name) override {
        // An empty function is the answer for an unknown name. bindCallback is expected to turn it
        // into false and leave the widget unbound.
        if (name != "onTouch") {
            return {};
        }
        // The handler's name is copied into the callback at lookup, so the callback holds no
        // pointer to the handler and keeps the name from the moment of binding. The handler must
        // therefore be named before a widget asks it for a callback; a later rename does not show
        // in the records.
        return [owner = getName()](Ref* sender, ui::Widget::TouchEventType) {
            fired().push_back(owner + ":touch:" + static_cast<Node*>(sender)->getName());
        };
    }
    ui::Widget::ClickCallback onLocateClickCallback(const std::string& name) override {
        if (name != "onOk") {
            return {};
        }
        // The sender is cast without a check, which holds because the callback is bound to widgets
        // and a widget is a Node. A widget "w" bound to handler "h" records "h:click:w".
        return [owner = getName()](Ref* sender) {
            fired().push_back(owner + ":click:" + static_cast<Node*>(sender)->getName());
        };
    }
    ui::Widget::EventCallback onLocateEventCallback(const std::string& name) override {
        if (name != "onEvent") {
            return {};
        }
        // The event code is recorded in place of the sender's name, so firing event 3 on a widget
        // bound to "h" gives "h:event:3".
        return [owner = getName()](Ref*, int code) {
            fired().push_back(owner + ":event:" + std::to_string(code));
        };
    }
};

// Takes the protocol's other methods from GameNodeReader but builds a HandlerNode. It applies the
// options through NodeReader directly and not through the inherited setPropsWithFlatBuffers, so
// its nodes keep their plain names without the "game:" prefix.
class HandlerNodeReader : public GameNodeReader {
public:
    // Hides the static function of the same name in the base. Registering the base's function
    // instead would hand out the GameNodeReader instance, and the layout would get plain nodes
    // that offer no callbacks.
    static Ref* createInstance() {
        static auto* s_reader = new HandlerNodeReader();
        return s_reader;
    }
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        Node* node = HandlerNode::create();
        mosaic::NodeReader::getInstance()->setPropsWithFlatBuffers(node, options);
        return node;
    }
};

const ObjectFactory::TypeEntry s_handlerReader("HandlerNodeReader", &HandlerNodeReader::createInstance);

// Fires its event callback on demand.
class ProbeWidget : public ui::Widget {
public:
    static ProbeWidget* create() {
        auto* widget = new ProbeWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    void fireEvent(int code) {
        // The rows of BindCallbackByTypeAndName fire an event even where a click, a touch or
        // nothing was bound. Calling an empty function would throw there, so an unset callback is
        // passed over.
        if (_eventCallback) {
            _eventCallback(this, code);
        }
    }
};

class LytLoaderTest : public test::TesselTest {
protected:
    static void SetUpTestSuite() {
        // Singletons live for the run: make them before the leak count starts.
        LytLoader::getInstance();
        mosaic::NodeReader::getInstance();
        mosaic::SingleNodeReader::getInstance();
        mosaic::ProjectNodeReader::getInstance();
        GameNodeReader::getInstance();
        HandlerNodeReader::createInstance();
        mosaic::WidgetReader::getInstance();
        // The widget and the node below are thrown away again by endFrame. They are made so that
        // whatever their first creation sets up exists before a test compares live-object counts.
        ui::Widget::create();
        // The first node makes the director's services.
        Node::create();
        // The same missing sheet is named by the layout in RefusesCutAndDamagedFilesWithALogLine.
        // Asking for it once here puts whatever a first failed lookup leaves behind ahead of that
        // test's counts.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-that-is-absent.plist");
        test::TesselTest::endFrame();
        // The verifier looks up how to check an options table by reader name. Both test readers
        // take plain NodeOptions tables, so both names are registered with that type, once for the
        // suite and before the first load.
        for (const char* name : {"GameNodeReader", "HandlerNodeReader"}) {
            mosaic::LytVerifier::getInstance()->registerOptions(
                name, &mosaic::LytVerifier::verifyAs<mosaic::lyt::NodeOptions>);
        }
    }

    void SetUp() override {
        test::TesselTest::SetUp();
        // The process id and the test's name keep two test processes, or two tests in one process,
        // from sharing a folder. An example of the name is
        // "lyt-loader-4711-NamesOutliveTheFileBytes".
        _folder = std::filesystem::temp_directory_path() /
                  (tessel::joinText("lyt-loader-", ::getpid(), "-",
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(_folder);
        // Layouts name the files they nest relative to the resource roots: the folder is one.
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        // The list was saved just above, before this folder joined it, so that TearDown can put
        // the old list back without having to find and remove the entry.
        FileUtils::getInstance()->addSearchPath(_folder.string(), true);
    }
    void TearDown() override {
        // Nested files leave their timeline prototypes in the cache, which lives for the run.
        for (const std::string& path : _written) {
            // _written holds two spellings of each file, the full path and the bare name, because
            // a prototype may be cached under either. Removing both covers a file loaded directly
            // as well as one loaded by nesting.
            mosaic::timeline::ActionTimelineCache::getInstance()->removeAction(path);
        }
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        // Several tests write an "inner.lyt" and an "outer.lyt", each in its own folder. A lookup
        // remembered from this test would point the next one at a file that the following line
        // deletes.
        FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(_folder);
        test::TesselTest::TearDown();
    }

    /// Writes the layout into the folder and gives its full path; a layout nesting it names it by `name`.
    std::string writeFile(const std::string& name, const Data& data) {
        const std::string path = (_folder / name).string();
        _written.push_back(path);
        _written.push_back(name);
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before the path is returned to a caller that loads it at once.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.getBytes()),
                   static_cast<std::streamsize>(data.getSize()));
        return path;
    }

    // Goes straight from bytes to nodes without a file and without a callback per node. The caller
    // does not own the result: endFrame lets go of it unless something has retained it.
    static Node* load(const Data& data) {
        return LytLoader::getInstance()->createNodeWithData(data, nullptr);
    }

    // A "Widget" entry whose editor callback is type/name.
    static LytFileBuilder::NodeOffset widget(LytFileBuilder& file, const std::string& name,
                                             const std::string& type, const std::string& callback,
                                             const std::vector<LytFileBuilder::NodeOffset>& children = {}) {
        NodeOptionsSpec spec = named(name);
        spec.callBackType = type;
        spec.callBackName = callback;
        // The entry's options field is untyped, so the typed offset is rewrapped as an offset to
        // void, and the class name tells the loader which table to expect. FlatBuffers are written
        // from the leaves up: the children must already be in this same builder, as an offset
        // means nothing in another one.
        return file.node("Widget", flatbuffers::Offset<void>(file.nodeOptions(spec).o), children);
    }
    static LytFileBuilder::NodeOffset handler(LytFileBuilder& file, const std::string& name,
                                              const std::vector<LytFileBuilder::NodeOffset>& children) {
        // The class is an ordinary "Node"; the custom class "HandlerNode" is what leads to
        // HandlerNodeReader. The children are loaded below the handler and can bind to it.
        return file.node("Node", flatbuffers::Offset<void>(file.nodeOptions(named(name)).o), children,
                         "HandlerNode");
    }
    // Releases every named widget under root, in order, and returns what the handlers recorded.
    static std::vector<std::string> release(Node* root, const std::vector<std::string>& names) {
        HandlerNode::fired().clear();
        for (const std::string& name : names) {
            // The wanted widget may be the root itself, as in the file whose root is "later", and
            // getChildByName looks below the node it is called on. A missing node and a node that
            // is no widget both end as null after the cast.
            auto* widget =
                dynamic_cast<ui::Widget*>(root->getName() == name ? root : root->getChildByName(name));
            // This has to be EXPECT and not ASSERT, because a fatal assertion returns without a
            // value and cannot be used in a function that returns one. The check below then skips
            // the null widget and goes on to the next name.
            EXPECT_NE(widget, nullptr) << name;
            if (widget) {
                widget->releaseUpEvent();
            }
        }
        return HandlerNode::fired();
    }

    test::LogCapture logs;
    std::filesystem::path _folder;
    std::vector<std::string> _written;
    std::vector<std::string> _searchPaths;
};

TEST_F(LytLoaderTest, BuildsTheTreeWithEachNodesOptionsAndOneExtensionComponent) {
    LytFileBuilder file;
    NodeOptionsSpec rootSpec;
    rootSpec.name = "root";
    rootSpec.size = {320, 240};
    NodeOptionsSpec childSpec;
    childSpec.name = "child";
    childSpec.tag = 7;
    childSpec.actionTag = 1234;
    childSpec.userData = "custom text";
    childSpec.position = {10, 20};
    childSpec.scale = {2, 3};
    childSpec.rotationSkew = {30, 45};
    // The node reader leaves a centred anchor alone, so the value has to lie off the centre for
    // the test to see it applied.
    childSpec.anchorPoint = {0.5f, 0.7f};
    childSpec.zOrder = 4;
    childSpec.visible = false;
    childSpec.alpha = 100;
    childSpec.color = {128, 64, 32, 10};
    const auto child = file.plainNode(childSpec);
    // SingleNodeOptions is a table that holds a NodeOptions table. The inner one is written first,
    // as an argument, because FlatBuffers do not allow one table to be started while another is
    // open.
    const auto single = file.node(
        "SingleNode",
        flatbuffers::Offset<void>(
            mosaic::lyt::CreateSingleNodeOptions(file.builder(), file.nodeOptions(named("single"))).o));
    std::vector<Node*> seen;
    Node* root =
        LytLoader::getInstance()->createNodeWithData(file.finish(file.plainNode(rootSpec, {child, single})),
                                                     [&seen](Node* node) { seen.push_back(node); });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_TRUE(root->getContentSize().equals(Size(320, 240)));
    ASSERT_EQ(root->getChildrenCount(), 2u);
    Node* built = root->getChildByName("child");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getTag(), 7);
    EXPECT_EQ(built->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(built->getScaleX(), 2);
    EXPECT_FLOAT_EQ(built->getScaleY(), 3);
    EXPECT_FLOAT_EQ(built->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(built->getRotationSkewY(), 45);
    EXPECT_EQ(built->getAnchorPoint(), Vec2(0.5f, 0.7f));
    EXPECT_EQ(built->getLocalZOrder(), 4);
    EXPECT_FALSE(built->isVisible());
    EXPECT_EQ(built->getOpacity(), 100);
    // The first colour byte is alpha: (128, 64, 32, 10) is the colour (64, 32, 10).
    EXPECT_EQ(built->getColor(), ColorRGB(64, 32, 10));
    auto* extension = dynamic_cast<ComExtensionData*>(built->getComponent("ComExtensionData"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActionTag(), 1234);
    EXPECT_EQ(extension->getCustomProperty(), "custom text");
    EXPECT_NE(root->getChildByName("single"), nullptr);
    // The callback sees the children, not the root.
    EXPECT_EQ(seen, (std::vector<Node*>{built, root->getChildByName("single")}));
}

TEST_F(LytLoaderTest, PicksReadersByCustomAndLegacyNames) {
    struct Row {
        const char* className;
        const char* customClassName;
        const char* readerName;
    };
    // A custom class name takes the place of the class name, and old names are mapped afterwards:
    // "Button" with custom class "Panel" gives LayoutReader. The last two rows are the exception,
    // since ProjectNode and SimpleAudio keep their own readers whatever custom name is given.
    const Row rows[] = {
        {"Node", "", "NodeReader"},
        {"Node", "GameNode", "GameNodeReader"},
        {"Panel", "", "LayoutReader"},
        {"TextArea", "", "TextReader"},
        {"Label", "", "TextReader"},
        {"TextButton", "", "ButtonReader"},
        {"LabelAtlas", "", "TextAtlasReader"},
        {"LabelBMFont", "", "TextBMFontReader"},
        {"Button", "Panel", "LayoutReader"},
        {"ProjectNode", "GameNode", "ProjectNodeReader"},
        {"SimpleAudio", "GameNode", "ComAudioReader"},
    };
    for (const Row& row : rows) {
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(
            mosaic::lyt::CreateNodeTreeDirect(builder, row.className, nullptr, 0, row.customClassName));
        // The tree is a view into the builder's buffer and not a copy, so it can be read only
        // while this row's builder is alive and unchanged.
        const auto* tree = flatbuffers::GetRoot<mosaic::lyt::NodeTree>(builder.GetBufferPointer());
        EXPECT_EQ(mosaic::LytVerifier::readerNameFor(tree), row.readerName)
            << row.className << "/" << row.customClassName;
    }

    // The table above checks just the naming rule. This part loads a layout to show that the
    // loader follows the same rule, with the "game:" prefix as the evidence.
    LytFileBuilder file;
    const auto game =
        file.node("Node", flatbuffers::Offset<void>(file.nodeOptions(named("g")).o), {}, "GameNode");
    Node* root = load(file.finish(file.plainNode(named("root"), {game})));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->getChildByName("game:g"), nullptr);
}

TEST_F(LytLoaderTest, LeavesOutANodeWithoutAReaderWithItsSubtree) {
    LytFileBuilder file;
    const auto grandChild = file.plainNode(named("grandchild"));
    const auto unknown =
        file.node("Terrain", flatbuffers::Offset<void>(file.nodeOptions(named("unknown")).o), {grandChild});
    const auto sibling = file.plainNode(named("sibling"));
    Node* root = load(file.finish(file.plainNode(named("root"), {unknown, sibling})));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logs.sawLineContaining("no TerrainReader"));
    // A count of one also shows that "grandchild" was not moved up to the root when its parent was
    // left out.
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildren().at(0)->getName(), "sibling");

    LytFileBuilder unknownRoot;
    const auto loaded = unknownRoot.plainNode(named("would load"));
    // An unknown class below the root costs its own subtree, but at the root it costs the whole
    // file, even though the child here has a class that would load.
    EXPECT_EQ(load(unknownRoot.finish(unknownRoot.node("NoSuch", {}, {loaded}))), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("root node could not be built"));
}

TEST_F(LytLoaderTest, NestedFileTakesTheOuterOptionsAndKeepsBothFilesChildren) {
    LytFileBuilder inner;
    NodeOptionsSpec innerRoot;
    innerRoot.name = "inner root";
    // This position is there to be overridden: the nested root must end at (50, 60), where the
    // outer file places it, and not at (1, 1).
    innerRoot.position = {1, 1};
    writeFile("inner.lyt", inner.finish(inner.plainNode(innerRoot, {inner.plainNode(named("inner child"))})));

    LytFileBuilder outer;
    NodeOptionsSpec placed;
    placed.name = "placed";
    placed.position = {50, 60};
    placed.scale = {2, 2};
    const auto project = outer.projectNode(placed, "inner.lyt", {outer.plainNode(named("outer child"))});
    Node* root = LytLoader::getInstance()->createNodeWithFlatBuffersFile(
        writeFile("outer.lyt", outer.finish(outer.plainNode(named("root"), {project}))));
    ASSERT_NE(root, nullptr);
    Node* nested = root->getChildByName("placed");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getPosition(), Vec2(50, 60));
    EXPECT_FLOAT_EQ(nested->getScaleX(), 2);
    ASSERT_EQ(nested->getChildrenCount(), 2u);
    // The inner child comes first because the nested file's tree is complete before the children
    // of the outer entry are added to its root.
    EXPECT_EQ(nested->getChildren().at(0)->getName(), "inner child");
    EXPECT_EQ(nested->getChildren().at(1)->getName(), "outer child");
    // The nested root runs its file's timeline, paused: cleaning the tree up lets the manager go of it.
    EXPECT_NE(dynamic_cast<mosaic::timeline::ActionTimeline*>(nested->getActionByTag(nested->getTag())),
              nullptr);
    root->cleanup();
}

TEST_F(LytLoaderTest, ANestingCycleOrAMissingFileGetsAnEmptyStandIn) {
    // a.lyt nests b.lyt, which nests a.lyt again.
    LytFileBuilder b;
    writeFile("b.lyt", b.finish(b.projectNode(named("b root"), "a.lyt")));
    LytFileBuilder a;
    const auto missing = a.projectNode(named("missing"), "none.lyt");
    const std::string aPath = writeFile(
        "a.lyt", a.finish(a.plainNode(named("a root"), {a.projectNode(named("to b"), "b.lyt"), missing})));
    // Loading a.lyt reaches "to b" and opens b.lyt, whose root asks for a.lyt while that is still
    // being loaded. The request is turned down with a log line and an empty node stands in, so the
    // recursion ends after one round.
    Node* root = LytLoader::getInstance()->createNodeWithFlatBuffersFile(aPath);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logs.sawLineContaining("already loading"));
    Node* toB = root->getChildByName("to b");
    ASSERT_NE(toB, nullptr);
    // b's root took the outer options; its own nested a is the empty stand-in named by b's entry.
    ASSERT_EQ(toB->getChildrenCount(), 0u);
    EXPECT_NE(root->getChildByName("missing"), nullptr);
    root->cleanup();
}

TEST_F(LytLoaderTest, AnAbsoluteFileNameInALayoutIsRefusedWithALine) {
    LytFileBuilder inner;
    // The inner file exists and is a valid layout with a child. If the absolute path were
    // accepted, "nested" would have one child, so the count of zero below shows a refusal and not
    // a failed lookup.
    const std::string innerPath = writeFile(
        "inner.lyt",
        inner.finish(inner.plainNode(named("inner root"), {inner.plainNode(named("inner child"))})));
    LytFileBuilder outer;
    const auto project = outer.projectNode(named("nested"), innerPath);
    // The outer file carries two absolute names, the nested layout and a sheet made by adding
    // ".plist" to the same path. Each must be reported with a line of its own.
    Node* root = LytLoader::getInstance()->createNodeWithFlatBuffersFile(writeFile(
        "outer.lyt", outer.finish(outer.plainNode(named("root"), {project}), {innerPath + ".plist"})));
    ASSERT_NE(root, nullptr);
    Node* nested = root->getChildByName("nested");
    ASSERT_NE(nested, nullptr) << "an empty node stands in";
    EXPECT_EQ(nested->getChildrenCount(), 0u);
    const std::vector<std::string> lines = logs.takeLines();
    for (const std::string& refused :
         {tessel::joinText("nested layout '", innerPath, "' is an absolute path"),
          tessel::joinText("sheet '", innerPath, ".plist' is an absolute path")}) {
        EXPECT_NE(
            std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(refused) != std::string::npos; }),
            lines.end())
            << refused;
    }
    root->cleanup();
}

TEST_F(LytLoaderTest, RefusesCutAndDamagedFilesWithALogLine) {
    LytFileBuilder file;
    NodeOptionsSpec spec;
    spec.name = "a fairly long node name so that strings make up much of the file";
    const Data good = file.finish(file.plainNode(spec, {file.plainNode(spec), file.plainNode(spec)}),
                                  {"sheet-that-is-absent.plist"});
    // The undamaged file has to load first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(load(good), nullptr);
    test::TesselTest::endFrame();

    // The last bytes may be padding, so only cuts into the tables are sure to fail.
    for (int64_t size : {int64_t(1), int64_t(3), int64_t(4), good.getSize() / 4, good.getSize() / 2}) {
        Data cut;
        // Takes the first bytes of the good file. A FlatBuffer begins with a four-byte offset to
        // its root table, so sizes 1 and 3 break that offset, 4 leaves it pointing past the end,
        // and the quarter and the half lose tables.
        cut.copy(good.getBytes(), size);
        EXPECT_EQ(load(cut), nullptr) << "cut to " << size;
    }
    EXPECT_TRUE(logs.sawLineContaining("not a valid layout file"));
    test::TesselTest::endFrame();
    // Flipping bits anywhere must give a tree or null, never a read outside the bytes (ASan watches).
    int refused = 0;
    for (int64_t at = 0; at < good.getSize(); ++at) {
        // Each round starts from a fresh copy, so one bit differs from the good file and a failure
        // message names the byte that caused it.
        Data flipped(good);
        flipped.getBytes()[at] ^= 0x80;
        const long before = Ref::getLiveObjectCount();
        refused += load(flipped) == nullptr;
        // The tree of an accepted file is released at the end of the frame, so the count has to be
        // compared after this call and not before it.
        test::TesselTest::endFrame();
        EXPECT_EQ(Ref::getLiveObjectCount(), before) << "flip at " << at;
    }
    // Not every flip can be noticed: one inside a string just gives another name. The test
    // therefore asks for some refusals and not for a fixed number.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(LytLoader::getInstance()->createNodeWithFlatBuffersFile((_folder / "absent.lyt").string()),
              nullptr);
    EXPECT_TRUE(logs.sawLineContaining("missing or empty"));
}

TEST_F(LytLoaderTest, NamesOutliveTheFileBytes) {
    Node* root = nullptr;
    {
        LytFileBuilder file;
        NodeOptionsSpec spec;
        // Names of 64 characters are too long for the inline storage of common std::string
        // implementations. If the node kept a pointer into the file, the checks after the inner
        // scope would read freed memory.
        spec.name = std::string(64, 'n');
        spec.userData = std::string(64, 'u');
        const Data bytes = file.finish(file.plainNode(spec));
        root = load(bytes);
    }
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), std::string(64, 'n'));
    auto* extension = dynamic_cast<ComExtensionData*>(root->getComponent("ComExtensionData"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getCustomProperty(), std::string(64, 'u'));
}

TEST_F(LytLoaderTest, ChoosesThePathByTheLastExtension) {
    LytFileBuilder file;
    // With two dots in the name, a search for the first dot would find "dots.lyt" as the extension
    // and miss the layout path.
    const std::string path = writeFile("two.dots.lyt", file.finish(file.plainNode(named("root"))));
    EXPECT_NE(LytLoader::createNode(path), nullptr);
    // The copies hold the same valid bytes as the file that has just loaded, so the name alone
    // decides. The match is case-sensitive, and a name without a dot is turned down too.
    std::filesystem::copy_file(path, _folder / "upper.LYT");
    std::filesystem::copy_file(path, _folder / "nodot");
    EXPECT_EQ(LytLoader::createNode((_folder / "upper.LYT").string()), nullptr);
    EXPECT_EQ(LytLoader::createNode((_folder / "nodot").string()), nullptr);
}

TEST_F(LytLoaderTest, NodesNestedPastTheLimitFailTheFile) {
    LytFileBuilder file;
    auto node = file.plainNode(named("leaf"));
    // The leaf is the first level and each pass wraps one more node around it, so the chain ends
    // with kMaxNodeDepth + 1 nodes. With a limit of 3 it would be 4 deep.
    for (int depth = 0; depth < mosaic::LytVerifier::kMaxNodeDepth; ++depth) {
        node = file.plainNode(NodeOptionsSpec{}, {node});
    }
    EXPECT_EQ(load(file.finish(node)), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("deeper than"));
}

TEST_F(LytLoaderTest, ATreeOfNodesAndWidgetsKeepsEachOnesOptionsAndSurvivesFlippedBits) {
    LytFileBuilder file;
    NodeOptionsSpec widgetSpec = named("widget");
    widgetSpec.color = {128, 64, 32, 10};
    widgetSpec.anchorPoint = {0.5f, 0.5f};
    widgetSpec.withLayoutComponent = true;
    NodeOptionsSpec nodeSpec = named("node");
    nodeSpec.withLayoutComponent = true;
    const auto leaf = file.plainNode(nodeSpec);
    const auto widgetEntry =
        file.node("Widget", flatbuffers::Offset<void>(file.nodeOptions(widgetSpec).o), {leaf});
    const Data bytes = file.finish(file.plainNode(named("root"), {widgetEntry}));
    Node* root = load(bytes);
    ASSERT_NE(root, nullptr);
    auto* built = dynamic_cast<ui::Widget*>(root->getChildByName("widget"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getColor(), ColorRGB(64, 32, 10));
    // A widget takes even the centre anchor, which the node reader leaves alone.
    EXPECT_EQ(built->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Node* inner = built->getChildByName("node");
    ASSERT_NE(inner, nullptr);
    // The cast gives both entries the type Node*; without it the braces would hold a Widget* and a
    // Node*, and the loop's list would have no single type.
    for (Node* node : {static_cast<Node*>(built), inner}) {
        EXPECT_NE(node->getComponent("__ui_layout"), nullptr) << node->getName();
        EXPECT_NE(node->getComponent("ComExtensionData"), nullptr) << node->getName();
    }
    test::TesselTest::endFrame();
    for (int64_t at = 0; at < bytes.getSize(); ++at) {
        Data flipped(bytes);
        // Flips bits 0 and 6 together, so a small offset or length moves by about 64: 0x04 becomes
        // 0x45. The top-bit flips in the damaged-file test make much larger jumps.
        flipped.getBytes()[at] ^= 0x41;
        const long before = Ref::getLiveObjectCount();
        // Whether a tree or null comes back does not matter here; the test asks that nothing stays
        // alive after the frame.
        load(flipped);
        test::TesselTest::endFrame();
        EXPECT_EQ(Ref::getLiveObjectCount(), before) << "flip at " << at;
    }
}

TEST_F(LytLoaderTest, WidgetsBindTheirCallbacksToTheLastHandlerOfTheirFile) {
    LytFileBuilder file;
    const auto inside = widget(file, "inside", "Click", "onOk");
    // The order is the point of this list, as entries are loaded from first to last. "before" is
    // built while there is no handler, "handler" then becomes the current one, and "after" binds
    // to it. "missing" asks for a name the handler does not know, and "lower" has a type in the
    // wrong case.
    const std::vector<LytFileBuilder::NodeOffset> children = {
        widget(file, "before", "Click", "onOk"), handler(file, "handler", {inside}),
        widget(file, "after", "Touch", "onTouch"), widget(file, "missing", "Click", "noSuch"),
        widget(file, "lower", "click", "onOk")};
    Node* root = load(file.finish(file.plainNode(named("root"), children)));
    ASSERT_NE(root, nullptr);
    Node* handlerNode = root->getChildByName("handler");
    ASSERT_NE(handlerNode, nullptr);
    HandlerNode::fired().clear();
    static_cast<ui::Widget*>(handlerNode->getChildByName("inside"))->releaseUpEvent();
    // The handler serves its own subtree and what follows it; nothing before it, no unknown name or type.
    EXPECT_EQ(HandlerNode::fired(), std::vector<std::string>{"handler:click:inside"});
    EXPECT_EQ(release(root, {"before", "after", "missing", "lower"}),
              std::vector<std::string>{"handler:touch:after"});
    // The load leaves no handler behind, so the next file's widgets do not bind to this one's.
    EXPECT_EQ(LytLoader::getInstance()->getCallbackHandlers().size(), 0u);
    EXPECT_EQ(LytLoader::getInstance()->getCurrentCallbackHandler(), nullptr);
    LytFileBuilder next;
    Node* later = load(next.finish(widget(next, "later", "Click", "onOk")));
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(release(later, {"later"}).empty());
}

TEST_F(LytLoaderTest, ANestedFilesHandlersServeOnlyThatFile) {
    LytFileBuilder inner;
    writeFile("inner.lyt",
              inner.finish(handler(inner, "inner", {widget(inner, "innerButton", "Click", "onOk")})));
    LytFileBuilder outer;
    const auto project = outer.projectNode(named("nested"), "inner.lyt");
    // The outer handler is the root, so it is already current while the nested file loads.
    // "outerButton" follows the nested entry and must still find it, which shows that the nested
    // load puts the outer handlers back.
    Node* root = LytLoader::getInstance()->createNodeWithFlatBuffersFile(writeFile(
        "outer.lyt",
        outer.finish(handler(outer, "outer", {project, widget(outer, "outerButton", "Click", "onOk")}))));
    ASSERT_NE(root, nullptr);
    Node* nested = root->getChildByName("nested");
    ASSERT_NE(nested, nullptr);
    HandlerNode::fired().clear();
    static_cast<ui::Widget*>(nested->getChildByName("innerButton"))->releaseUpEvent();
    // The record says "inner" although the node is now called "nested". The callback copied the
    // handler's name when the button was bound, before the outer entry's options renamed the
    // nested root.
    EXPECT_EQ(HandlerNode::fired(), std::vector<std::string>{"inner:click:innerButton"});
    EXPECT_EQ(release(root, {"outerButton"}), std::vector<std::string>{"outer:click:outerButton"});
    EXPECT_EQ(LytLoader::getInstance()->getCallbackHandlers().size(), 0u);
    root->cleanup();
}

TEST_F(LytLoaderTest, BindCallbackByTypeAndName) {
    HandlerNode* handlerNode = HandlerNode::create();
    handlerNode->setName("h");
    struct Row {
        const char* type;
        const char* name;
        bool bound;
        const char* fired; // what releasing, then firing event 3, records
    };
    const Row rows[] = {
        {"Click", "onOk", true, "h:click:w"},
        {"Touch", "onTouch", true, "h:touch:w"},
        {"Event", "onEvent", true, "h:event:3"},
        {"Click", "onTouch", false, ""},
        {"click", "onOk", false, ""},
        {"", "onOk", false, ""},
    };
    for (const Row& row : rows) {
        // Each row gets a new probe, as a callback bound by an earlier row would fire again and
        // hide a binding that failed.
        ProbeWidget* probe = ProbeWidget::create();
        probe->setName("w");
        // The name comes before the type in this call, the reverse of the order in Row.
        EXPECT_EQ(LytLoader::getInstance()->bindCallback(row.name, row.type, probe, handlerNode), row.bound)
            << row.type << "/" << row.name;
        HandlerNode::fired().clear();
        probe->releaseUpEvent();
        probe->fireEvent(3);
        const std::string fired = HandlerNode::fired().empty() ? "" : HandlerNode::fired().front();
        EXPECT_EQ(fired, row.fired) << row.type << "/" << row.name;
    }
    ProbeWidget* probe = ProbeWidget::create();
    // The name and type are the pair that binds in the first row, so the missing handler, the node
    // that offers no callbacks and the missing widget are what make these three calls fail.
    EXPECT_FALSE(LytLoader::getInstance()->bindCallback("onOk", "Click", probe, nullptr));
    EXPECT_FALSE(LytLoader::getInstance()->bindCallback("onOk", "Click", probe, Node::create()));
    EXPECT_FALSE(LytLoader::getInstance()->bindCallback("onOk", "Click", nullptr, handlerNode));
}

} // namespace
} // namespace tessel
