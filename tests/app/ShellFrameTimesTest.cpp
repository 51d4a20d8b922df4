// The shell's --frame-times: the format of its lines in a real headless run (one a frame, five fields
// apart by tabs), a line as it is written, and which class a line names for the scene and the topmost
// screen on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "FrameTimeRecord.h"
#include "GameProcess.h"
#include "base/Create.h"
#include "base/Director.h"
#include "math/Vec2.h"
#include "support/TesselTest.h"
#include "ui/Layout.h"

// Screens of a game of the test's own: outside the engine's namespaces, as the game's classes are. Each
// covers a 640 x 960 view from its position, as the game's screens do.
namespace {

template <class Screen> Screen* fullView(Screen* screen) {
    screen->setAnchorPoint(tessel::Vec2(0, 0));
    screen->setContentSize(tessel::Size(640, 960));
    return screen;
}

class MapScreen : public tessel::Layer {
public:
    static MapScreen* create() { return fullView(tessel::createAutoreleased<MapScreen>()); }
};

class DialogScreen : public tessel::Layer {
public:
    static DialogScreen* create() { return fullView(tessel::createAutoreleased<DialogScreen>()); }
};

class PageScreen : public tessel::ui::Layout {
public:
    static PageScreen* create() { return fullView(tessel::createAutoreleased<PageScreen>()); }
};

} // namespace

namespace tessel::test {
namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ShellFrameTimes, AHeadlessRunWritesOneLineAFrameOfNumberSceneScreenCostAndDrawCalls) {
    const std::string folder = ::testing::TempDir() + "frame-times-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "frames.tsv";
    std::string output;
    ASSERT_EQ(test::runGame({"--headless", "--frames", "12", "--fixed-step", "--frame-times", path}, &output),
              0)
        << output;
    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 12u) << output;
    // The start scene is a layer of the game's on a plain scene: both columns name it.
    const std::regex format(R"(([0-9]+)\tStartScene\tStartScene\t[0-9]+\.[0-9]{3}\t([0-9]+))");
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::smatch fields;
        ASSERT_TRUE(std::regex_match(lines[i], fields, format));
        EXPECT_EQ(std::stoul(fields[1]), i + 1) << "frames count from 1, one line each";
        EXPECT_GT(std::stoul(fields[2]), 0u) << "the start scene draws";
    }
    std::filesystem::remove_all(folder);
}

TEST(ShellFrameTimes, ALineIsItsFieldsApartByTabsWithTheCostToTheMicrosecond) {
    EXPECT_EQ(FrameTimeRecord::line(7, "MainLayer", "WordMap", 12.3456, 46),
              "7\tMainLayer\tWordMap\t12.346\t46\n");
    EXPECT_EQ(FrameTimeRecord::line(1, "none", "none", 0.0, 0), "1\tnone\tnone\t0.000\t0\n");
}

// The director and its managers live for the whole process: made before the leak count starts.
class FrameTimeScreens : public TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        TesselTest::SetUp();
    }
};

TEST_F(FrameTimeScreens, TheTopmostScreenIsTheLastDrawnOfTheGamesOwnThatShowsAndHoldsTheMiddle) {
    // A plain scene, 640 x 960, its middle at (320, 480); each screen is a full-view layer unless moved.
    const Vec2 middle(320, 480);
    const struct Row {
        const char* name;
        const char* scene;
        const char* top;
        void (*build)(Node* scene);
    } rows[] = {
        {"the scene's screen alone", "MapScreen", "MapScreen",
         [](Node* scene) { scene->addChild(MapScreen::create()); }},
        {"a dialog over it", "MapScreen", "DialogScreen",
         [](Node* scene) {
             Node* map = MapScreen::create();
             scene->addChild(map);
             map->addChildWithZ(DialogScreen::create(), 9);
         }},
        {"a hidden dialog", "MapScreen", "MapScreen",
         [](Node* scene) {
             Node* map = MapScreen::create();
             scene->addChild(map);
             Node* dialog = DialogScreen::create();
             dialog->setVisible(false);
             map->addChild(dialog);
         }},
        {"a dialog slid below the middle", "MapScreen", "MapScreen",
         [](Node* scene) {
             Node* map = MapScreen::create();
             scene->addChild(map);
             Node* dialog = DialogScreen::create();
             dialog->setPositionXY(0, -530);
             map->addChild(dialog);
         }},
        {"a dialog drawn first (below z 0) and one of the engine's over everything", "MapScreen", "MapScreen",
         [](Node* scene) {
             Node* map = MapScreen::create();
             scene->addChild(map);
             map->addChildWithZ(DialogScreen::create(), -1);
             map->addChildWithZ(fullView(Layer::create()), 10);
         }},
        {"a page of the menu inside a plain node, over the map", "MapScreen", "PageScreen",
         [](Node* scene) {
             Node* map = MapScreen::create();
             scene->addChild(map);
             Node* pages = Node::create();
             map->addChildWithZ(pages, 5);
             Node* page = PageScreen::create();
             page->setContentSize(Size(640, 550));
             page->setPositionXY(0, 200);
             pages->addChild(page);
         }},
        {"two screens on the scene: the later one is drawn over", "MapScreen", "DialogScreen",
         [](Node* scene) {
             scene->addChild(MapScreen::create());
             scene->addChild(DialogScreen::create());
         }},
        {"nothing of the game's", "Node", "Node",
         [](Node* scene) { scene->addChild(fullView(Layer::create())); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* scene = Node::create();
        row.build(scene);
        EXPECT_EQ(FrameTimeRecord::sceneClass(scene), row.scene);
        EXPECT_EQ(FrameTimeRecord::topScreenClass(scene, middle), row.top);
    }
    EXPECT_EQ(FrameTimeRecord::sceneClass(nullptr), "none");
    EXPECT_EQ(FrameTimeRecord::topScreenClass(nullptr, middle), "none");
}

} // namespace
} // namespace tessel::test
