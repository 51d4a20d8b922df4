// The announcement on the real bundle: shown from the real main menu's pop-up check when the platform
// setting asks for it, its text as plain text (the layout's own when empty), the setting cleared at
// once so that a second pass shows none; and the other activity screens reached through the hooks
// the application fills.
#include "scenes/AnncLayer.h"

#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "activities/AchieveLayer.h"
#include "activities/ActivityScreenTest.h"
#include "activities/DailyRewardLayer.h"
#include "activities/DayActivityLayer.h"
#include "activities/EditNickLayer.h"
#include "app/ActivitiesWiring.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "net/NetDataMgr.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"

using namespace tessel;

namespace {

class AnncLayerTest : public ActivityScreenTest {
protected:
    void SetUp() override {
        ActivityScreenTest::SetUp();
        menuStandIns() = MenuStandIns{};
        // A plain white layer takes the place of the word map, so the menu opens without the real
        // one.
        menuStandIns().createWordMap = [] {
            return LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255));
        };
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
        // The side menus' screens and the daily reward as the game makes them.
        menuStandIns().real = {"createScreen", "createDailyReward"};
        wireActivities();
    }
    void TearDown() override {
        EndlessMainLayer::setNickDialogMaker(nullptr);
        ActivityScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }
    // Returns null when the scene could not be made. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value, so callers assert on the result.
    MainLayer* openMenu() {
        Scene* scene = StandInMenu::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        show(scene);
        step(30);
        return MainLayer::getInstance();
    }
    // A missing node, or one that is not a text, gives "<missing>", so the comparison fails with a
    // readable message instead of a null dereference.
    static std::string content(AnncLayer* annc) {
        auto* text = findLayoutChild<ui::Text>(annc->layout(), "main_bg/sub_bg/scroll/content");
        return text ? text->getString() : "<missing>";
    }
};

TEST_F(AnncLayerTest, TheMenuShowsTheAnnouncementOnceAndItsKnowButtonCloses) {
    setConfigString("annc_show", "1");
    // The percent signs would be altered or misread if the text were ever used as a format string,
    // so it must come out unchanged.
    setConfigString("annc_content", "Servers rest tonight, 100% of the gifts stay: %n %s");
    MainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    AnncLayer* annc = firstChildOf<AnncLayer>(menu);
    ASSERT_NE(annc, nullptr);
    EXPECT_EQ(annc->getLocalZOrder(), 9);
    EXPECT_EQ(content(annc), "Servers rest tonight, 100% of the gifts stay: %n %s");
    EXPECT_EQ(getConfigString("annc_show"), "0") << "cleared as it opens";
    tapNode(annc->layout(), "bt_know");
    EXPECT_EQ(firstChildOf<AnncLayer>(menu), nullptr);
    // Runs the menu's pop-up check a second time by hand; the setting is "0" by now, so no new
    // dialog may appear.
    menu->checkPopLayers();
    EXPECT_EQ(firstChildOf<AnncLayer>(menu), nullptr) << "one announcement is shown once";
}

// The dialog is created without the menu here, so isWanted() turning false shows that the dialog
// itself clears the setting.
TEST_F(AnncLayerTest, AnEmptyTextShowsTheLayoutsOwnAndNoSettingShowsNone) {
    setConfigString("annc_show", "1");
    AnncLayer* annc = open(AnncLayer::create());
    ASSERT_NE(annc, nullptr);
    EXPECT_EQ(content(annc), "No news today.");
    EXPECT_FALSE(AnncLayer::isWanted());
    // A platform that answers empty texts never asks for one.
    setConfigString("annc_show", "");
    EXPECT_FALSE(AnncLayer::isWanted());
}

TEST_F(AnncLayerTest, TheApplicationsHooksOpenTheActivityScreens) {
    Node* screen = MainLayer::makeScreen("AchieveLayer");
    EXPECT_NE(dynamic_cast<AchieveLayer*>(screen), nullptr);
    screen = MainLayer::makeScreen("DayActivityLayer");
    EXPECT_NE(dynamic_cast<DayActivityLayer*>(screen), nullptr);
    screen = MainLayer::makeScreen("DungeonLayer");
    EXPECT_NE(dynamic_cast<DungeonLayer*>(screen), nullptr);
    // The first argument and the flag choose the kind: 0 with false gives kind 0, 0 with true
    // gives kind 1. For 2 the last argument is the server day, counted from 111, so 112 gives day
    // index 1 and 130 lies past the week and gives null.
    auto* firstWeek = dynamic_cast<DailyRewardLayer*>(MainLayer::makeDailyReward(0, false, 30));
    ASSERT_NE(firstWeek, nullptr);
    EXPECT_EQ(firstWeek->kind(), 0);
    auto* weekly = dynamic_cast<DailyRewardLayer*>(MainLayer::makeDailyReward(0, true, 30));
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->kind(), 1);
    auto* festival = dynamic_cast<DailyRewardLayer*>(MainLayer::makeDailyReward(2, false, 112));
    ASSERT_NE(festival, nullptr);
    EXPECT_EQ(festival->currentDay(), 1);
    EXPECT_EQ(MainLayer::makeDailyReward(2, false, 130), nullptr);
}

TEST_F(AnncLayerTest, WithoutTheirLayoutsNoModalScreenIsMade) {
    useBundleWithout({"lyt", "activitys"});
    for (const char* screen :
         {"AchieveLayer", "DayActivityLayer", "DungeonLayer", "AnncLayer", "MagPieLayer", "GuoqingLayer"}) {
        EXPECT_EQ(MainLayer::makeScreen(screen), nullptr) << screen;
    }
    EXPECT_EQ(MainLayer::makeDailyReward(0, false, 30), nullptr);
    EXPECT_EQ(EditNickLayer::create(), nullptr);
}

TEST_F(AnncLayerTest, TheEndlessScreensFirstVisitOpensTheNicknameEditorWithoutItsClose) {
    // Zero stands for a player who has not yet visited the endless screen; the value is set in
    // memory only.
    UserData::getInstance()->current().endlessGuided = 0;
    EndlessMainLayer* endless = open(EndlessMainLayer::create());
    ASSERT_NE(endless, nullptr);
    EditNickLayer* nick = firstChildOf<EditNickLayer>(endless);
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(nick->getLocalZOrder(), 10);
    // The button has to exist and be hidden, so the two checks tell a hidden button from a missing
    // one.
    ASSERT_NE(nick->getCloseButton(), nullptr);
    EXPECT_FALSE(nick->getCloseButton()->isVisible());
    endless->removeFromParentAndCleanup(true);
}

} // namespace
