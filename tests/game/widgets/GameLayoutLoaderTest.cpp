// The game's layout loading: the loader chosen by the exact extension, the game's classes built from a
// layout file (a "GameButton" clicks as the game's buttons do), the checked child lookup, and the screen
// anchors on the two screen shapes the game meets.
#include "widgets/GameLayoutLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "WidgetSceneTest.h"
#include "base/Director.h"
#include "base/ResourceMisses.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "support/LytFileBuilder.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "widgets/GameButton.h"
#include "widgets/GameSettings.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxSprite.h"
#include "widgets/ScreenAnchors.h"

namespace tessel::test {
namespace {

namespace lyt = mosaic::lyt;
using ui::Widget;

// The name matters most: the child lookup matches each part of its path against it. Position and
// size may stay zero for nodes that only hold others.
NodeOptionsSpec named(const char* name, lyt::FloatPair position = {0, 0}, lyt::FloatPair size = {0, 0}) {
    NodeOptionsSpec spec;
    spec.name = name;
    spec.position = position;
    spec.size = size;
    return spec;
}

// Holds the layout shared by the button test and the lookup test, so both look at the same tree:
// root, then panel, then "btn" and "pic".
class GameLayoutLoaderTest : public WidgetSceneTest {
protected:
    Node* loadGameClassesLayout();
};

TEST_F(GameLayoutLoaderTest, TheTextAfterTheLastDotChoosesTheLoaderExactly) {
    struct Row {
        const char* name;
        LayoutFileKind kind;
    };
    // Only the last dot counts, so "a.json.bak" is unknown, and case matters, so "x.LYT" is too. A
    // name without a dot is taken whole as its extension, which makes "lyt" binary while "noext"
    // matches nothing.
    const Row rows[] = {{"lyt/pauselayer.lyt", LayoutFileKind::Binary},
                        {"a.b.ExportJson", LayoutFileKind::Json},
                        {"x.json", LayoutFileKind::Json},
                        {"x.LYT", LayoutFileKind::Unknown},
                        {"noext", LayoutFileKind::Unknown},
                        {"lyt", LayoutFileKind::Binary},
                        {"a.json.bak", LayoutFileKind::Unknown},
                        {"", LayoutFileKind::Unknown}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(layoutFileKindOf(row.name), row.kind);
    }
    // An unknown extension is refused before the file is looked at: this one exists and is a layout.
    LytFileBuilder file;
    // The bytes are built once and written under two names, so a difference in the result can only
    // come from the name.
    const Data bytes = file.finish(file.plainNode(named("root")));
    writeFile("x.LYT", bytes.getBytes(), size_t(bytes.getSize()));
    EXPECT_EQ(createLayoutNode("x.LYT"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("'x.LYT' is not a layout file"));
    // Timelines go through the same choice by extension but log their own message, so the two
    // refusals can be told apart in the log.
    EXPECT_EQ(createLayoutAction("noext"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("'noext' is not a timeline file"));
    // The same bytes under ".lyt" load; a missing file is the loader's logged null.
    writeFile("lyt/x.lyt", bytes.getBytes(), size_t(bytes.getSize()));
    Node* root = createLayoutNode("lyt/x.lyt");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(createLayoutNode("lyt/missing.lyt"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("missing.lyt"));
}

// A root node holding a panel node with a "GameButton" (the button reader's table, an image file) and a
// "GameSprite"; the button spans 20 x 20 points about (32, 32) of the surface.
Node* GameLayoutLoaderTest::loadGameClassesLayout() {
    // Drops the lines logged so far, so that a test which checks for an empty log afterwards
    // judges only this load and its own lookups.
    log.takeLines();
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    NodeOptionsSpec buttonSpec = named("btn", {32, 32}, {20, 20});
    buttonSpec.touchEnabled = true;
    // FlatBuffers does not allow a string or table to be made while another table is open. The
    // common options, the picture reference and the title must all exist before the
    // ButtonOptionsBuilder below.
    const auto buttonCommon = file.nodeOptions(buttonSpec);
    const auto normal = lyt::CreateResourceReferenceDirect(b, "btn.png", "", 0);
    const auto title = b.CreateString("Go");
    lyt::ButtonOptionsBuilder button(b);
    button.add_widgetOptions(buttonCommon);
    button.add_normalData(normal);
    button.add_text(title);
    button.add_scale9Enable(true);
    // This is a struct, stored inline in the table, so unlike a string it can be made and added
    // while the button's table is open.
    const lyt::FloatPair scale9Size(20, 20);
    button.add_scale9Size(&scale9Size);
    const auto buttonOptions = button.Finish();
    // "Button" selects how the options are read, and the last argument names the class that gets
    // built. The typed offset is turned into an untyped one because nodes of different kinds share
    // this field.
    const auto buttonNode = file.node("Button", flatbuffers::Offset<void>(buttonOptions.o), {}, "GameButton");

    const auto spriteCommon = file.nodeOptions(named("pic", {10, 10}));
    const auto picture = lyt::CreateResourceReferenceDirect(b, "btn.png", "", 0);
    const auto spriteOptions = lyt::CreateSpriteOptions(b, spriteCommon, picture);
    const auto spriteNode = file.node("Sprite", flatbuffers::Offset<void>(spriteOptions.o), {}, "GameSprite");

    // Children come before their parent, since a FlatBuffers table can only refer to what is
    // already written: button and sprite, then panel, then root.
    const auto panel = file.plainNode(named("panel"), {buttonNode, spriteNode});
    const Data bytes = file.finish(file.plainNode(named("root"), {panel}));
    // The picture and the layout must both be on disk before the load, which is the last step. A
    // failed load returns null, so callers check the result first.
    writeImage("btn.png", 20, 20);
    writeFile("lyt/game.lyt", bytes.getBytes(), size_t(bytes.getSize()));
    return createLayoutNode("lyt/game.lyt");
}

TEST_F(GameLayoutLoaderTest, AGameButtonOfALayoutIsAGameButtonWithTheFilesSettingsThatClicks) {
    Node* root = loadGameClassesLayout();
    ASSERT_NE(root, nullptr);
    // The button only receives touches as part of the running scene.
    scene()->addChild(root);
    auto* button = findLayoutChild<GameButton>(root, "panel/btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_NE(findLayoutChild<qxui::QxSprite>(root, "panel/pic"), nullptr);

    std::vector<int> events;
    int clicks = 0;
    // The numbers are the values of TouchEventType: 0 began, 1 moved, 2 ended, 3 cancelled.
    button->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { events.push_back(int(type)); });
    button->addClickEventListener([&](Ref*) { ++clicks; });
    view.down(32, 32);
    view.up(33, 31);
    // The release lies a point off the press but still inside the button, so it counts as a click.
    // Later checks expect false again, so a click that was already heard must not be reported
    // twice.
    EXPECT_TRUE(heardClick());
    view.down(32, 32);
    view.move(2, 2);
    view.up(2, 2);
    EXPECT_FALSE(heardClick()); // released outside: cancelled, silent
    // Turning the sound off silences the click only. The touch listener still gets its 0 and 2.
    GameSettings::setSoundOff();
    view.down(32, 32);
    view.up(32, 32);
    EXPECT_FALSE(heardClick());
    // The setting is static and would outlive this test, so it is switched back on before the test
    // ends.
    GameSettings::setSoundOn();
    // The three touches in order are 0 2 for the tap, 0 1 3 for the drag outside and 0 2 for the
    // muted tap.
    EXPECT_EQ(events, (std::vector<int>{0, 2, 0, 1, 3, 0, 2}));
    // Two full taps never reached the click listener. Code using a GameButton has to listen for
    // the ended touch event instead.
    EXPECT_EQ(clicks, 0);
}

TEST_F(GameLayoutLoaderTest, AJsonLayoutNamingTheGameButtonClassBuildsOne) {
    const std::string json =
        R"({"nodeTree": {"classname": "Node", "options": {"visible": true, "name": "root"},
        "children": [{"classname": "Widget", "options": {"classname": "GameButton", "name": "btn",
                      "visible": true, "x": 32, "y": 32}}]}})";
    writeFile("lyt/game.json", json.data(), json.size());
    Node* root = createLayoutNode("lyt/game.json");
    ASSERT_NE(root, nullptr);
    auto* button = findLayoutChild<GameButton>(root, "btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), Vec2(32, 32));
    // The loader keeps the file's timeline for the screen; it goes with the test.
    mosaic::timeline::ActionTimelineCache::getInstance()->removeAction("lyt/game.json");
}

TEST_F(GameLayoutLoaderTest, TheChildLookupFollowsThePathAndLogsWhatIsMissingOrOfAnotherClass) {
    Node* root = loadGameClassesLayout();
    ASSERT_NE(root, nullptr);
    // A GameButton is also found when asked for as its base class ui::Button, and a lookup that
    // succeeds logs nothing.
    EXPECT_NE(findLayoutChild<ui::Button>(root, "panel/btn"), nullptr);
    EXPECT_TRUE(log.takeLines().empty());
    // Empties the list of misses, so that the exact comparison at the end holds only what the rows
    // below add.
    tessel::ResourceMisses::clear();
    struct Row {
        const char* path;
        const char* line;
    };
    // Each part of the path is looked for among direct children only, so "btn" is not found from
    // the root although the panel has it. The message names the node where the search stopped, and
    // a doubled slash asks for a child with an empty name.
    const Row rows[] = {{"btn", "'root' has no child 'btn'"},
                        {"panel/none", "'panel' has no child 'none'"},
                        {"panel//btn", "'panel' has no child ''"},
                        {"", "an empty child path"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(findLayoutChild<ui::Button>(root, row.path), nullptr);
        EXPECT_TRUE(log.sawLineContaining(row.line));
    }
    // The child exists but has another class, so the result is null with both class names in the
    // log. This is no miss: the list below has neither this lookup, the empty path nor the null
    // root.
    EXPECT_EQ(findLayoutChild<ui::ImageView>(root, "panel/btn"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("is a GameButton, not a tessel::ui::ImageView"));
    EXPECT_EQ(findLayoutChild<Node>(nullptr, "panel"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("no root"));
    // The run's audit counts the children looked up by name and not found, under the layout's root.
    EXPECT_EQ(tessel::ResourceMisses::lines(),
              (std::vector<std::string>{"layout child: root/btn", "layout child: root/panel/none",
                                        "layout child: root/panel//btn"}));
    // These misses were made on purpose and must not show up in the audit of the whole run.
    tessel::ResourceMisses::clear();
}

// A view of the frame size with the game's design resolution, 640 points wide.
class DesignView : public SurfaceView {
public:
    DesignView(float width, float height) {
        setFrameSize(width, height);
        // FIXED_WIDTH keeps the 640 points across and lets the height follow the frame. A frame of
        // 640 x 1136 has scale 1 and so shows 1136 points in height, not the 960 given here.
        setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_WIDTH);
    }
};

TEST_F(GameLayoutLoaderTest, AnchorsPinToTheVisibleRectangleOfEachScreenShape) {
    struct Row {
        float frameHeight;
        Vec2 right, top, center, rightTop;
    };
    // The middle is half the visible height, 960 / 2 = 480 and 1136 / 2 = 568. The right and top
    // edges move with it while the x values stay the same.
    const Row rows[] = {{960, {640, 480}, {320, 960}, {320, 480}, {640, 960}},
                        {1136, {640, 568}, {320, 1136}, {320, 568}, {640, 1136}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frameHeight);
        DesignView design(640, row.frameHeight);
        // The anchors are worked out from the director's current view, so it has to be replaced
        // before they are asked for.
        Director::getInstance()->setOpenGLView(&design);
        EXPECT_TRUE(rectIs(ScreenAnchors::visibleRect(), 0, 0, 640, row.frameHeight));
        EXPECT_EQ(ScreenAnchors::right(), row.right);
        EXPECT_EQ(ScreenAnchors::top(), row.top);
        EXPECT_EQ(ScreenAnchors::center(), row.center);
        EXPECT_EQ(ScreenAnchors::rightTop(), row.rightTop);
        // `design` ends with this loop body, so the fixture's view must be put back first. The
        // checks above are EXPECTs, which do not leave the test early and skip this line.
        Director::getInstance()->setOpenGLView(&view);
    }
}

} // namespace
} // namespace tessel::test
