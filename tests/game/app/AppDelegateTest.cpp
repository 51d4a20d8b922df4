// The application delegate as the composition root: while it exists, every save data the process makes
// tells the achievement tracker of its gold gains (the save data itself knows no tracker), and the
// fight, the rounds and the stories are heard by the scene's listeners, which go with it.
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/SceneListeners.h"
#include "data/AchieveMgr.h"
#include "data/UserData.h"
#include "fight/FightSceneListener.h"
#include "ground/GameSingleton.h"
#include "level/RoundSceneListener.h"
#include "level/StorySceneListener.h"
#include "platform/FileUtils.h"
#include "storage/QxLocalStorage.h"
#include "storage/SaveTestSupport.h"

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::FileUtils::getInstance()->setWritablePath(dir.file(""));
        UserData::destroyInstance();
        GameSingletons::resetAll();
    }
    void TearDown() override {
        UserData::destroyInstance();
        GameSingletons::resetAll();
        qxLocalStorageFree();
    }
    save_test::ScratchDir dir;
    AchieveMgr* achieve = AchieveMgr::getInstance();
};

TEST_F(AppDelegateTest, WiresTheGoldGainsOfEverySaveDataToTheAchievementWhileItLives) {
    auto app = std::make_unique<AppDelegate>();
    UserData::getInstance()->addGold(300);
    UserData::getInstance()->addGold(-50);
    EXPECT_EQ(achieve->getProgress(0), 300);
    // A new run's save data (nothing was saved) is wired as well.
    UserData::destroyInstance();
    UserData::getInstance()->addGold(7);
    EXPECT_EQ(achieve->getProgress(0), 7);
    app.reset();
    UserData::destroyInstance();
    UserData::getInstance()->addGold(40);
    EXPECT_EQ(achieve->getProgress(0), 0);
    EXPECT_EQ(UserData::getInstance()->getGold(), 40);
}

TEST_F(AppDelegateTest, SetsOneSceneListenerForTheFightTheRoundsAndTheStoriesWhileItLives) {
    FightSceneListener* fightBefore = &FightSceneListener::current();
    RoundSceneListener* roundBefore = &RoundSceneListener::current();
    StorySceneListener* storyBefore = &StorySceneListener::current();
    auto app = std::make_unique<AppDelegate>();
    auto* scene = dynamic_cast<SceneListeners*>(&FightSceneListener::current());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(&RoundSceneListener::current(), static_cast<RoundSceneListener*>(scene));
    EXPECT_EQ(&StorySceneListener::current(), static_cast<StorySceneListener*>(scene));
    // With no maps alive, the scene answers as nobody would.
    EXPECT_FALSE(scene->isInFight());
    EXPECT_TRUE(scene->outOfFight());
    EXPECT_FALSE(scene->isBossStage(10));
    EXPECT_EQ(scene->dungeonIndex(), 0);
    EXPECT_EQ(scene->currentPosition(), 0);
    scene->startScroll(-60.0f, 1.0f);
    scene->storyEnd(0);
    app.reset();
    EXPECT_EQ(&FightSceneListener::current(), fightBefore) << "no listener outlives the application";
    EXPECT_EQ(&RoundSceneListener::current(), roundBefore);
    EXPECT_EQ(&StorySceneListener::current(), storyBefore);
}

} // namespace
