// The main menu against our own ranking service on 127.0.0.1, its clock pinned: the menu's own
// "updaterole" request at its creation comes back with the service's day, which the menu takes as a new
// server day (the national day here), and the endless mode then opens instead of saying that the
// ranking is missing; the service's page as the clock gives the menu its time of day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "net/NetDataMgr.h"
#include "net/NetSettings.h"
#include "net/RankServiceProcess.h"
#include "scenes/ScreenTestSupport.h"
#include "widgets/GameButton.h"

using namespace tessel;

class MainMenuServiceTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
        _previous = setMessageBoxPresenter([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        setMessageBoxPresenter(_previous);
        NetSettings::set(NetSettings{});
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
        _service.stop();
    }
    net_test::RankServiceProcess _service;
    std::vector<std::string> messages;
    MessageBoxPresenter _previous;
};

TEST_F(MainMenuServiceTest, TheMenusOwnRankingRequestBringsTheServiceDayAndTheNationalDayReward) {
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-10-01 09:30:00"));
    NetSettings settings;
    settings.rankServiceUrl = _service.rankUrl();
    NetSettings::set(settings);
    std::vector<std::string> dialogs;
    menuStandIns().createDailyReward = [&](int kind, bool, int day) {
        dialogs.push_back(std::to_string(kind) + "@" + std::to_string(day));
        return Node::create();
    };
    std::vector<std::string> opened;
    menuStandIns().createScreen = [&](const std::string& screen) {
        opened.push_back(screen);
        return Node::create();
    };
    UserData::getInstance()->current().lastLogin = 100;
    UserData::getInstance()->current().storyIdx = 5;

    show(StandInMenu::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(stepUntil([] { return NetDataMgr::getInstance()->isRankLoaded(); }, 600));
    step();
    EXPECT_EQ(NetDataMgr::getInstance()->getServerDay(), 111);
    EXPECT_EQ(UserData::getInstance()->current().lastLogin, 111);
    EXPECT_EQ(dialogs, std::vector<std::string>{"2@111"});
    // Saved: a reload reads the day back.
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().lastLogin, 111);

    // With the ranking loaded the endless button opens its screen.
    step(40);
    GameButton* endless = menu->getEndlessButton();
    ASSERT_NE(endless, nullptr);
    const Vec2 at = worldPosition(endless);
    tap(at.x, at.y);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"EndlessMainLayer"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainMenuServiceTest, TheTimeOfDayComesAtOnceFromTheDeviceAndThroughAWorkerFromAClockPage) {
    // Without a clock page the device clock answers: the menu has its time on its first frame.
    show(StandInMenu::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isOnlineTimeReady());
    EXPECT_GE(menu->getOnlineSeconds(), 0);
    EXPECT_LT(menu->getOnlineSeconds(), 86400);

    // The service's page (its clock pinned at 09:30 UTC) in the GMT zone: 34 200 seconds.
    const char* zone = std::getenv("TZ");
    const std::string oldZone = zone ? zone : "";
    setenv("TZ", "GMT", 1);
    tzset();
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-10-01 09:30:00"));
    NetSettings settings;
    settings.clockUrl = tessel::joinText("http://127.0.0.1:", _service.rankPort(), "/clock");
    NetSettings::set(settings);
    menu->startOnlineTimeFetch();
    EXPECT_FALSE(menu->isOnlineTimeReady());
    EXPECT_TRUE(stepUntil([&] { return menu->isOnlineTimeReady(); }, 600));
    EXPECT_EQ(menu->getOnlineSeconds(), 34200);
    if (zone) {
        setenv("TZ", oldZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
