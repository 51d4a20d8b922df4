// The application delegate as the composition root: while it exists, every save data the process makes
// tells the achievement tracker of its gold gains; the save data itself knows no tracker.
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/AchieveMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"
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

} // namespace
