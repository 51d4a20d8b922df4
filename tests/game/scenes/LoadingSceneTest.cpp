// The loading scene on the real bundle: the first frame, the step totals before and after the sheets
// found at step 20, a whole run to the main menu the game.s flow opens with its pools, effect list and
// sounds, a bundle without sheets, one frame per texture, the tips under a set seed, a cached texture, a
// texture that does not decode and a defective table.
#include "scenes/LoadingScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "app/MessageBoxLayer.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/TextureCache.h"
#include "scenes/GameFlow.h"
#include "scenes/ScreenTestSupport.h"
#include "support/BundleMirror.h"

using namespace tessel;

namespace {

// The file utilities of the run, writing down every file name they resolve.
class RecordingFileUtils final : public LinuxFileUtils {
public:
    static RecordingFileUtils* install(const std::string& writable) {
        FileUtils::destroyInstance();
        auto* files = new RecordingFileUtils();
        files->init();
        s_sharedFileUtils = files;
        files->setWritablePath(writable);
        return files;
    }
    std::string fullPathForFilename(const std::string& name) override {
        asked.push_back(name);
        return LinuxFileUtils::fullPathForFilename(name);
    }
    std::vector<std::string> asked;
};

class LoadingSceneTest : public ScreenTest {
protected:
    void TearDown() override {
        Director::getInstance()->getTextureCache()->setAnswersWaitForLoads(false);
        ScreenTest::TearDown();
    }
    static LoadingScene* loading() { return runningChild<LoadingScene>(); }
    // The game's flow makes a main menu's scene the test recognises.
    class MenuFlow : public GameFlow {
    public:
        Scene* createMainMenuScene() override {
            menu = Scene::create();
            return menu;
        }
        Scene* menu = nullptr;
    };
    void expectMenu() { GameFlow::set(&_flow); }
    bool menuRuns() { return Director::getInstance()->getRunningScene() == _flow.menu; }
    MenuFlow _flow;
};

TEST_F(LoadingSceneTest, TheFirstFrameShowsNoProgressAndRunsTheSaveDataTask) {
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStepCounter(), 0);
    step(); // its first frame
    EXPECT_EQ(scene->getProgressLabel()->getString(), "Loading...  0%");
    EXPECT_EQ(scene->getStepCounter(), 1);
    EXPECT_EQ(scene->getStepTotal(), 88);
    EXPECT_EQ(scene->getResources().size(), 36u);
    EXPECT_EQ(scene->getResources()[9].name, "ui/mainui");
    EXPECT_EQ(scene->getResources()[9].type, 3);
    // The monster stands at the centre plus (0, 50).
    Node* monster = scene->getChildByName(LoadingScene::kMonsterName);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->getPosition(), Vec2(320, 530));
    EXPECT_EQ(scene->getProgressLabel()->getPosition(), Vec2(320, 480));
}

TEST_F(LoadingSceneTest, AWholeRunLoadsEverythingAndOpensTheMainMenu) {
    RecordingFileUtils* files = RecordingFileUtils::install(_writable);
    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    ASSERT_TRUE(stepUntil([&] { return scene->getStepCounter() == 21; }));
    // The sheets found at step 20: the equipped skills' and the board effects'.
    const int n = int(scene->getResources().size());
    EXPECT_GT(n, 36);
    EXPECT_EQ(scene->getStepTotal(), 40 + n);
    const auto has = [&](const std::string& name) {
        const auto& list = scene->getResources();
        return std::any_of(list.begin(), list.end(), [&](const _LoadResInfo& e) { return e.name == name; });
    };
    EXPECT_TRUE(has("items/crush_effect/crush_effect0"));
    EXPECT_TRUE(has("items/crush_icon/crush_icon0"));
    std::vector<int> percents;
    ASSERT_TRUE(stepUntil(
        [&] {
            const std::string text = scene->getProgressLabel()->getString();
            percents.push_back(std::stoi(text.substr(text.find_last_of(' ') + 1)));
            return menuRuns();
        },
        5000));
    EXPECT_EQ(scene->getStepCounter(), scene->getStepTotal());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    scene->release();

    EXPECT_EQ(DisplayPool::getInstance()->keptCount(11), 56); // the tutorial is not done
    EXPECT_EQ(DisplayPool::getInstance()->keptCount(6), 62);
    EXPECT_FALSE(PlistCache::getInstance()->get("crush_1").empty());
    int sounds = 0;
    for (const std::string& name : files->asked) {
        sounds += name.rfind("sounds/", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".mp3";
    }
    EXPECT_EQ(sounds, 20);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("mainui_menubg.png"), nullptr);
}

TEST_F(LoadingSceneTest, WithoutSheetsOnDiskTheTotalIs76AndTheMenuOpensThere) {
    useBundleWithout({"items", "skills"});
    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    ASSERT_TRUE(stepUntil([&] { return scene->getStepCounter() == 21; }));
    EXPECT_EQ(scene->getResources().size(), 36u);
    EXPECT_EQ(scene->getStepTotal(), 76);
    ASSERT_TRUE(stepUntil([&] { return menuRuns(); }, 5000));
    EXPECT_EQ(scene->getStepCounter(), 76);
    scene->release();
}

// A texture decoded while a frame was drawn reaches the scene before its step in the next frame, which
// then starts the next load: each resource takes one frame. The answers wait for the loader here, as a
// run on a fixed step has them, so that the frames do not depend on the machine's speed. The save has
// the tutorial done, so the special icons' pool gets only four.
TEST_F(LoadingSceneTest, EachTextureTakesOneFrameAndAFinishedTutorialPoolsFourSpecialIcons) {
    UserData::getInstance()->setNeedGuide(false);
    ASSERT_TRUE(UserData::getInstance()->saveAll(true));
    UserData::destroyInstance(); // task 0 reads it back
    TextureCache* textures = Director::getInstance()->getTextureCache();
    textures->removeAllTextures(); // none is answered at once from the cache
    textures->setAnswersWaitForLoads(true);
    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    ASSERT_TRUE(stepUntil([&] { return scene->getStepCounter() == 20; }));
    step(); // the sheets on disk join the list and the first texture is asked for
    const int n = int(scene->getResources().size());
    ASSERT_GT(n, 36);
    EXPECT_TRUE(scene->isBusy());
    for (int i = 1; i < n; ++i) {
        step();
        ASSERT_EQ(scene->getStepCounter(), 20 + i) << "resource " << i - 1;
        EXPECT_TRUE(scene->isBusy()) << "the next texture is asked for in the frame of the answer";
    }
    // The last answer, then the first sound in the same frame.
    step();
    EXPECT_EQ(scene->getStepCounter(), n + 21);
    ASSERT_TRUE(stepUntil([&] { return menuRuns(); }, 100));
    EXPECT_EQ(scene->getStepCounter(), n + 40);
    scene->release();
    EXPECT_EQ(DisplayPool::getInstance()->keptCount(11), 4);
    EXPECT_EQ(DisplayPool::getInstance()->keptCount(6), 62);
}

TEST_F(LoadingSceneTest, TipsStartAtARandomOneAndCycleThroughAllFourteen) {
    // The draws the scene makes from the fixed seed: the monster, then the first tip.
    fixRandomSeed(kSeed);
    randomInt(0, 4);
    const int first = randomInt(0, 13);
    fixRandomSeed(kSeed);
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTipIndex(), first);
    EXPECT_EQ(scene->getTipLabel()->getString(),
              ResMgr::getInstance()->text(tessel::joinText("load_tips_", first)));
    EXPECT_FALSE(scene->getTipLabel()->getString().empty());
    EXPECT_EQ(scene->getTipLabel()->getPosition(), Vec2(320, 100));
    std::vector<int> seen;
    step(45); // sampled half-way between changes, 1.5 s apart
    EXPECT_EQ(scene->getTipIndex(), first);
    for (int change = 1; change <= 14; ++change) {
        step(90);
        seen.push_back(scene->getTipIndex());
        EXPECT_EQ(scene->getTipLabel()->getString(),
                  ResMgr::getInstance()->text(tessel::joinText("load_tips_", scene->getTipIndex())));
    }
    EXPECT_EQ(seen.back(), first);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(seen[size_t(i)], (first + 1 + i) % 14);
    }
}

TEST_F(LoadingSceneTest, AMissingTipIsLoggedAndTheLoadingGoesOn) {
    // A strings table without the tips.
    const std::string root = _scratch.file("bundle-no-tips/");
    ASSERT_TRUE(tessel::test::mirrorFolder(bundle(), root, {"fonts/strings.xml"}));
    std::ofstream(root + "fonts/strings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n";
    LinuxFileUtils::setResourceRoot(root);
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(_writable);

    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(_log.sawLineContaining("load_tips_"));
    EXPECT_EQ(scene->getTipLabel()->getString(), "");
    step(3);
    EXPECT_EQ(scene->getStepCounter(), 3);
}

TEST_F(LoadingSceneTest, ACachedTextureCompletesInItsFrameAndOneThatFailsStillAdvances) {
    // The first resource is cached; the second one does not decode.
    const std::string root = _scratch.file("bundle-broken/");
    ASSERT_TRUE(tessel::test::mirrorFolder(bundle(), root, {"newworldmap/word_1.jpg"}));
    std::ofstream(root + "newworldmap/word_1.jpg") << "not a picture";
    LinuxFileUtils::setResourceRoot(root);
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(_writable);
    ASSERT_NE(Director::getInstance()->getTextureCache()->addImage("newworldmap/word_0.jpg"), nullptr);

    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    ASSERT_TRUE(stepUntil([&] { return scene->getStepCounter() == 20; }));
    step();
    EXPECT_EQ(scene->getStepCounter(), 21);
    EXPECT_FALSE(scene->isBusy());
    ASSERT_TRUE(stepUntil([&] { return scene->getStepCounter() == 22; }));
    EXPECT_TRUE(_log.sawLineContaining("newworldmap/word_1.jpg"));
    ASSERT_TRUE(stepUntil([&] { return menuRuns(); }, 5000));
    scene->release();
}

TEST_F(LoadingSceneTest, ADefectiveTableStopsTheLoadingAndTellsThePlayerWhichFileInAMessageBox) {
    const std::string root = _scratch.file("bundle-defect/");
    ASSERT_TRUE(tessel::test::mirrorFolder(bundle(), root, {"json/stage.json"}));
    std::ofstream(root + "json/stage.json") << "{\"stage_0\": [";
    LinuxFileUtils::setResourceRoot(root);
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(_writable);
    MessageBoxQueue::install();

    expectMenu();
    show(LoadingScene::createScene());
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    step(40);
    EXPECT_TRUE(scene->hasStopped());
    EXPECT_EQ(scene->getStepCounter(), 6);
    EXPECT_NE(scene->getProgressLabel()->getString().find("json/stage.json"), std::string::npos);
    EXPECT_FALSE(menuRuns());
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr) << "the player is told, not only the log";
    EXPECT_EQ(box->getText(),
              tessel::joinText(ResMgr::getInstance()->text("table_defective"), " json/stage.json"));
    // The game stays responsive: the box closes with its button and the frames go on.
    const Rect button = box->getButtonRect();
    const Vec2 middle = box->convertToWorldSpace(Vec2(button.getMidX(), button.getMidY()));
    tap(middle.x, middle.y);
    step(3);
    EXPECT_EQ(MessageBoxQueue::get().current(), nullptr);
    EXPECT_EQ(loading(), scene);
    EXPECT_EQ(scene->getStepCounter(), 6);
    MessageBoxQueue::uninstall();
}

} // namespace
