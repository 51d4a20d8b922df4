/*
 * Puts a level screen into the board fixture's scene and registers the fixture as the listener its
 * stories report to. Scripts go to a temporary folder that is searched before the bundle, and the
 * helpers send touches and read back the panel. StoryFightTest also answers the fight and the
 * round: it starts a story part when asked, resumes the fight when the part ends and records the
 * result. Listeners are set once the base fixture is ready and cleared before it is torn down.
 */
#include "level/StoryFixture.h"

#include <filesystem>
#include <fstream>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "board/SwapFinder.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "level/GameLayer.h"
#include "level/SelectCommonds.h"
#include "level/StoryMgr.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "scenes/StoryInfoLayer.h"
#include "ui/ListView.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"

using namespace tessel;

void StoryTest::SetUpTestSuite() {
    BoardScreenTest::SetUpTestSuite();
    Scene* running = Director::getInstance()->getRunningScene();
    // Without a running scene there is nothing to draw into, so the warm-up is skipped.
    if (!running) {
        return;
    }
    // The root is set before the file utilities are recreated, so that the new instance starts
    // from it.
    LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setSearchPaths({TESSEL_BUNDLE_DIR});
    ui::ListView* list = ui::ListView::create();
    // Every printable letter at the sizes of a name, a line and an answer: the font's glyph pages.
    std::string letters;
    for (char c = ' '; c <= '~'; ++c) {
        letters += c;
    }
    for (float size : {32.0f, 26.0f, 24.0f}) {
        list->pushBackCustomItem(ui::Text::create(letters, "fonts/Marker Felt.ttf", size));
    }
    running->addChild(list);
    // The information screen's layout, with its clipped scroll.
    if (Node* info = createLayoutNode(StoryInfoLayer::kLayout)) {
        running->addChild(info);
    }
    std::vector<SelectCommonds::Choice> answers{{"warm", 1}, {"up", 2}};
    if (SelectCommonds* choice = SelectCommonds::create(answers)) {
        Menu* warm = choice->makeMenu();
        running->addChild(warm);
        warm->setPositionVec(Vec2(320, 480));
        Director::getInstance()->mainLoop();
        // A tap on it: the click sound and the touch's own objects.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            intptr_t id = 1;
            float x = 320.0f;
            // View touches count y from the top and scene points from the bottom, so this lands on
            // the menu placed at 480.
            float y = float(kHeight) - 480.0f;
            view->handleTouchesBegin(1, &id, &x, &y);
            view->handleTouchesEnd(1, &id, &x, &y);
        }
    }
    Director::getInstance()->mainLoop();
    // The widgets are drawn once before they are removed, and another frame runs without them.
    running->removeAllChildren();
    Director::getInstance()->mainLoop();
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
}

void StoryTest::SetUp() {
    BoardScreenTest::SetUp();
    ASSERT_FALSE(_stories.path().empty());
    // The first folder wins, so a script written by a test hides the bundle's story of the same
    // number.
    FileUtils::getInstance()->setSearchPaths({_stories.path().string() + "/", TESSEL_BUNDLE_DIR});
    StorySceneListener::set(this);
    menu = Node::create();
    scene->addChildWithZ(menu, 5);
    mainScreen = std::make_unique<StoryMenu>(menu, &packs, &purchaseOpens);
    ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
    level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level);
    step();
}

// The end is recorded even when a test has already removed the level screen.
void StoryTest::storyEnd(int kind) {
    ends.push_back(kind);
    if (level) {
        level->storyend();
    }
}

void StoryTest::TearDown() {
    // Unset first, so nothing reported during the teardown reaches a fixture that is being
    // dismantled.
    StorySceneListener::set(nullptr);
    level = nullptr;
    mainScreen.reset();
    menu = nullptr;
    BoardScreenTest::TearDown();
}

void StoryTest::writeStory(int index, const std::string& json) {
    std::filesystem::create_directories(_stories.path() / "story");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the game reads it. An earlier script of the same number is overwritten.
    std::ofstream(_stories.path() / "story" / (tessel::joinText("story", index, ".json"))) << json;
}

void StoryTest::tapPanel() {
    down(Vec2(320, 100));
    up(Vec2(320, 100));
    step();
}

void StoryTest::tapNode(const Node* node) {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(node, nullptr);
    const Size size = node->getContentSize();
    const Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    down(centre);
    up(centre);
    step();
}

std::vector<std::string> StoryTest::panelTexts() {
    std::vector<std::string> texts;
    if (ui::ListView* panel = level->getStoryList()) {
        for (ui::Widget* item : panel->getItems()) {
            auto* text = dynamic_cast<ui::Text*>(item);
            // A placeholder keeps the positions, so the name and line pairs stay aligned.
            texts.push_back(text ? text->getString() : "<not a text>");
        }
    }
    return texts;
}

ui::Text* StoryTest::panelText(size_t index) {
    ui::ListView* panel = level->getStoryList();
    if (!panel || index >= panel->getItems().size()) {
        return nullptr;
    }
    return dynamic_cast<ui::Text*>(panel->getItems().at(index));
}

void StoryTest::reopenSave() {
    UserData::getInstance()->closeStorage();
    UserData::destroyInstance();
    // Creates the new instance at once, after the old one has closed its storage.
    UserData::getInstance();
}

void StoryFightTest::SetUp() {
    StoryTest::SetUp();
    FightSceneListener::set(this);
    RoundSceneListener::set(this);
}

void StoryFightTest::TearDown() {
    FightSceneListener::set(nullptr);
    RoundSceneListener::set(nullptr);
    StoryTest::TearDown();
}

bool StoryFightTest::hasStory(int kind) {
    // Says no while a part is being told, so a second one is not started over it.
    return !storyRunning && StoryMgr::getInstance()->partSize(kind) > 0;
}

void StoryFightTest::runStoryPart(int kind) {
    partsRun.push_back(kind);
    // Set before the part is shown: an end reported from within showStory would otherwise be
    // overwritten.
    storyRunning = true;
    level->showStory(kind);
}

void StoryFightTest::storyEnd(int kind) {
    ends.push_back(kind);
    // Cleared before the fight resumes, because hasStory refuses while it is set.
    storyRunning = false;
    level->storyend();
    level->resumeAfterStory(kind);
    level->setBottomLayerVisible(true);
}

void StoryFightTest::showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) {
    // The expected shares are computed now, while the board still exists; it is gone once the
    // fight is over.
    results.push_back({won, exp, extra, shares, crushedShares(CrushLayer::getInstance())});
}
