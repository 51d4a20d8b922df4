// The launch: the starter goods of a fresh install (read back from the store), a second launch, a
// launch killed half-way through its grant, saves that must not be granted over; the five screen-layout
// values; the background and foreground sequences with and without a main menu; the end of a run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "app/AppDelegate.h"
#include "app/MessageBoxLayer.h"
#include "app/StarterGoods.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "data/AchieveMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"
#include "ground/ScreenLayout.h"
#include "net/TimeMgr.h"
#include "rewards/RecordingMenu.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/StartScene.h"
#include "storage/QxLocalStorage.h"

using namespace tessel;

namespace {

class LaunchTest : public ScreenTest {
protected:
    // Drops every manager and the save data: what follows reads the store afresh.
    static void reopen() {
        UserData::destroyInstance();
        GameSingletons::resetAll();
        qxLocalStorageFree();
    }
    // Waits until the online clock's fetch under way has handed its answer over. In the background the
    // director draws no frames: the scheduler runs alone, as a frame would run it.
    static void settleClock() {
        for (int round = 0; round < 500 && TimeMgr::getInstance()->isFetching(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Director::getInstance()->getScheduler()->update(0.0f);
        }
        ASSERT_FALSE(TimeMgr::getInstance()->isFetching());
    }
    static int32_t stored(const std::string& key) { return UserData::getInstance()->getIntItem(key, -1); }
    std::string dbBytes() {
        std::ifstream in(_writable + "test.db", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(LaunchTest, AFreshInstallHoldsEveryStarterValueAfterReopeningAndASecondLaunchGrantsNothing) {
    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        step();
    }
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        reopen();
        UserData* data = UserData::getInstance();
        EXPECT_EQ(stored("firstentergame"), 0);
        for (const char* item :
             {"itemid_good_weapon_500", "itemid_good_weapon_510", "itemid_good_weapon_520",
              "itemid_good_weapon_530", "itemid_good_weapon_540", "itemid_good_skill_0",
              "itemid_good_skill_6", "itemid_good_skill_9", "itemid_good_skill_8", "itemid_good_skill_15",
              "itemid_good_skill_20", "itemid_good_skill_29", "itemid_good_skill_32", "itemid_good_skill_43",
              "itemid_good_skill_46", "itemid_good_skill_54"}) {
            EXPECT_EQ(stored(item), 1) << item;
        }
        const std::pair<int, int> equipped[] = {{0, 0},  {0, 6},  {1, 9},  {1, 8},  {1, 15}, {2, 20},
                                                {2, 29}, {3, 32}, {3, 43}, {4, 46}, {4, 54}};
        for (const auto& [character, skill] : equipped) {
            EXPECT_EQ(data->isSkillEquip(character, skill, false), 1) << character << " " << skill;
        }
        for (int weapon : {500, 510, 520, 530, 540}) {
            EXPECT_EQ(data->getWeaponConfig(weapon), 1) << weapon;
            EXPECT_EQ(data->current().weaponLv[weapon - 500], 1) << weapon;
        }
        EXPECT_EQ(data->current().weaponLv[1], 0);
        EXPECT_EQ(data->current().weaponPartsNum[0], 20);
        EXPECT_EQ(data->current().tiliNum, 5);
        EXPECT_EQ(data->getCrystal(), 5);
        EXPECT_EQ(data->getGold(), 100);
        EXPECT_EQ(data->current().equipConfig[0], 1000);
        EXPECT_EQ(data->current().equipConfig[1], 1000);
        EXPECT_EQ(data->current().achCount[0], 100);
        EXPECT_EQ(data->current().achCount[2], 4);
        // The second round: another launch over this save changes none of it.
        StarterGoods::grantAtLaunch(*data);
    }
}

TEST_F(LaunchTest, ALaunchKilledHalfWayThroughTheGrantLeavesAFreshSave) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies at the grant's gold, after its items, skills and weapons were written.
        UserData* data = UserData::getInstance();
        ListenerHandle dies = data->addGoldGainListener(this, [](int32_t) { _exit(3); });
        StarterGoods::grantAtLaunch(*data);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);
    reopen();
    EXPECT_EQ(stored("firstentergame"), -1);
    EXPECT_EQ(stored("itemid_good_weapon_500"), -1);
    EXPECT_EQ(stored("isskillequip_0_0"), -1);
    EXPECT_EQ(UserData::getInstance()->getGold(), 0);
    // The next launch grants it all.
    StarterGoods::grantAtLaunch(*UserData::getInstance());
    reopen();
    EXPECT_EQ(stored("itemid_good_weapon_500"), 1);
    EXPECT_EQ(UserData::getInstance()->getGold(), 100);
}

TEST_F(LaunchTest, AFirstRunFlagNeitherZeroNorOneGrantsOnlyTheFifthCharacter) {
    ASSERT_TRUE(UserData::getInstance()->setFirstEnterGame(2, true));
    reopen();
    StarterGoods::grantAtLaunch(*UserData::getInstance());
    EXPECT_TRUE(_log.sawLineContaining("neither 0 nor 1"));
    reopen();
    EXPECT_EQ(stored("firstentergame"), 2);
    EXPECT_EQ(stored("itemid_good_weapon_500"), -1);
    EXPECT_EQ(stored("itemid_good_weapon_540"), 1);
    EXPECT_EQ(UserData::getInstance()->getGold(), 0);
}

TEST_F(LaunchTest, AnUnreadableSaveIsNeitherGrantedNorWrittenOverAndThePlayerIsTold) {
    {
        std::ofstream garbage(_writable + "test.db", std::ios::binary);
        garbage << std::string(4096, '\x5a');
    }
    const std::string before = dbBytes();
    {
        AppDelegate app;
        MessageBoxQueue::install(); // the delegate installed it; the test reads the queue
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        step();
        ASSERT_NE(MessageBoxQueue::get().current(), nullptr);
        EXPECT_EQ(MessageBoxQueue::get().current()->getText(),
                  ResMgr::getInstance()->text("save_unreadable"));
        EXPECT_EQ(UserData::getInstance()->getGold(), 0);
        app.applicationDidEnterBackground();
        app.applicationWillTerminate();
    }
    EXPECT_EQ(dbBytes(), before);
}

TEST(ScreenLayoutValues, FollowTheVisibleTop) {
    struct Case {
        float top, board, fight, base, offset;
    };
    for (const Case& c : {Case{960, 580, 380, 688, -530}, Case{1136, 580, 556, 688, -530},
                          Case{1160, 580, 580, 688, -530}, Case{1386, 806, 580, 914, -756}}) {
        SCOPED_TRACE(c.top);
        const ScreenLayout layout = ScreenLayout::forVisibleTop(c.top);
        EXPECT_FLOAT_EQ(layout.boardAreaHeight, c.board);
        EXPECT_FLOAT_EQ(layout.fightAreaHeight, c.fight);
        EXPECT_FLOAT_EQ(layout.roleBaseY, c.base);
        EXPECT_FLOAT_EQ(layout.monsterBaseY, c.base);
        EXPECT_FLOAT_EQ(layout.levelLayerOffsetY, c.offset);
    }
}

TEST_F(LaunchTest, TheLaunchSetsTheLayoutOfItsScreenAndRunsTheStartScene) {
    setVisibleTop(1386);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step();
    EXPECT_FLOAT_EQ(ScreenLayout::current().boardAreaHeight, 806);
    EXPECT_FLOAT_EQ(ScreenLayout::current().levelLayerOffsetY, -756);
    EXPECT_NE(runningChild<StartScene>(), nullptr);
    EXPECT_FLOAT_EQ(Director::getInstance()->getAnimationInterval(), 1.0f / 60.0f);
    ScreenLayout::setCurrent(ScreenLayout::forVisibleTop(960));
}

TEST_F(LaunchTest, BackgroundSavesAndForegroundRefreshesTheRankingOnlyOverAMainMenu) {
    std::vector<std::string> heard;
    std::unique_ptr<RecordingMenu> menu;
    // The clock's fetches answer at once, off the network.
    TimeMgr::setTimeSource([] { return std::string("error"); });
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    EventListenerCustom* background = events->addCustomEventListener(
        "event_come_to_background", [&](EventCustom*) { heard.push_back("background"); });
    // A fetch of the online clock under way when the foreground is told is the one its return started.
    EventListenerCustom* foreground =
        events->addCustomEventListener("event_come_to_foreground", [&](EventCustom*) {
            if (TimeMgr::hasInstance() && TimeMgr::getInstance()->isFetching()) {
                heard.push_back("clock");
            }
            heard.push_back("foreground");
        });

    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu);
        menu = withMenu ? std::make_unique<RecordingMenu>(&heard) : nullptr;
        heard.clear();
        UserData::getInstance()->addGold(7);
        app.applicationDidEnterBackground();
        EXPECT_TRUE(Director::getInstance()->isAnimationStopped());
        EXPECT_FALSE(qxLocalStorageIsInit()); // saved and closed
        const int32_t gold = UserData::getInstance()->getGold();
        reopen();
        EXPECT_EQ(UserData::getInstance()->getGold(), gold);
        settleClock(); // the clock of the run, made again after the managers went
        app.applicationWillEnterForeground();
        EXPECT_FALSE(Director::getInstance()->isAnimationStopped());
        const std::vector<std::string> expected =
            withMenu ? std::vector<std::string>{"background", "ranking", "clock", "foreground"}
                     : std::vector<std::string>{"background", "clock", "foreground"};
        EXPECT_EQ(heard, expected);
    }
    events->removeEventListener(background);
    events->removeEventListener(foreground);
    settleClock();
    TimeMgr::setTimeSource(nullptr);
}

// The shell ends a run (window closed, SIGINT, SIGTERM, the frame limit) through
// applicationWillTerminate: what the game held unsaved is saved then, and a run that ends while in the
// background, which saved already, does not run the sequence again.
TEST_F(LaunchTest, TheEndOfARunSavesWhatWasUnsavedAndRunsTheBackgroundSequenceOnce) {
    TimeMgr::setTimeSource([] { return std::string("error"); }); // the way back's fetch stays off the network
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step();
    int backgrounds = 0;
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    EventListenerCustom* listener =
        events->addCustomEventListener("event_come_to_background", [&](EventCustom*) { ++backgrounds; });
    for (bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground);
        backgrounds = 0;
        if (inBackground) {
            app.applicationWillEnterForeground();
            UserData::getInstance()->addGold(7);
            app.applicationDidEnterBackground();
        } else {
            UserData::getInstance()->addGold(7); // held in memory only
        }
        const int32_t gold = UserData::getInstance()->getGold();
        app.applicationWillTerminate();
        EXPECT_EQ(backgrounds, 1);
        EXPECT_FALSE(qxLocalStorageIsInit()); // saved and closed
        reopen();
        EXPECT_EQ(UserData::getInstance()->getGold(), gold);
    }
    events->removeEventListener(listener);
    std::ifstream reports(_writable + "analytics.log");
    const std::string lines((std::istreambuf_iterator<char>(reports)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines, "page_begin\tVandric\npage_end\tVandric\n");
    TimeMgr::setTimeSource(nullptr);
}

} // namespace
