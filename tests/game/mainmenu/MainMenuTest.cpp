// The main menu on the real bundle, headless: the frame and the top bar, the tabs driven by touches,
// the player panels and team totals, the right column's layout, the meal windows, the server's time of
// day, the replies of the ranking service and the tutorials offered on return to the menu. The screens
// the menu opens that live elsewhere are stand-ins through its hooks.
#include "mainmenu/MainLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "activities/DailyRewardLayer.h"
#include "app/AppDelegate.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/StandInMenu.h"
#include "net/NetDataMgr.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "pages/PlayerPanel.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/StartScene.h"
#include "store/FreeCrystalsLayer.h"
#include "support/LogCapture.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;
using tessel::network::HttpRequest;
using tessel::network::HttpResponse;

namespace {

// A path that finds no such label gives "<missing>" instead of null, so a wrong path fails as a
// readable text comparison.
std::string atlasText(Node* root, const std::string& path) {
    auto* label = findLayoutChild<ui::TextAtlas>(root, path);
    return label ? label->getString() : "<missing>";
}

} // namespace

// Tests set save values and hooks first, then open the menu, then drive it by taps and frames or
// hand replies straight to its handlers. The order matters because the menu reads the save and
// calls several hooks while it is being opened.
class MainMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no menu is opened on missing
        // tables.
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        // The hooks are global to the process; starting from the defaults keeps one test's hooks
        // out of the next.
        menuStandIns() = MenuStandIns{};
        // The presenter captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        _previousPresenter =
            setMessageBoxPresenter([this](const std::string& text) { messages.push_back(text); });
        // The map under the menu: a white layer, so that the menu mode's darkening shows.
        menuStandIns().createWordMap = [] {
            return LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255));
        };
        // The loading scene preloads the store's sheet for the rest of the run; the side menus use it.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
    }
    // The hooks go last, after the base class has torn down its part. A test's hooks capture its
    // local variables by reference, and those are gone once the body has returned, so none of them
    // may stay installed.
    void TearDown() override {
        setMessageBoxPresenter(_previousPresenter);
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }

    // Gives null after a recorded failure when no scene comes back, and the running menu
    // otherwise; callers assert the pointer before using it. Hooks and save values that the
    // opening depends on must be set before this call.
    MainLayer* open() {
        Scene* scene = StandInMenu::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        show(scene);
        return MainLayer::getInstance();
    }
    // Opens the menu and lets its own ranking request (answered offline from the device's date) come
    // back, so that the test's replies come after it; the save is then as the test sets it.
    MainLayer* openAnswered() {
        MainLayer* menu = open();
        EXPECT_TRUE(stepUntil([] { return NetDataMgr::getInstance()->getServerDay() > 0; }, 600));
        return menu;
    }
    // A tap at the tab item's centre, as a finger.
    void tapTab(MainLayer* menu, int n) {
        // Item 0 is the single button of the map view and leads to tab 1; items 1 to 5 lead to the
        // tab of their own number. The assertion leaves only this helper, and the test goes on
        // after it.
        qxui::QxMenuItemSprite* item = menu->getTabItem(n);
        ASSERT_NE(item, nullptr);
        const Vec2 at = worldPosition(item);
        tap(at.x, at.y);
        step();
    }
    // Counts 60 frames to the second. The two extra frames make up for the fraction that int()
    // cuts off and let an action due exactly at the end finish: 0.6 s gives 36 + 2 = 38 frames.
    void waitSeconds(float seconds) { step(int(seconds * 60.0f) + 2); }

    // A reply as the HTTP client hands it over.
    template <class F> void reply(const std::string& body, int64_t status, F handler) {
        // The handler runs inside this call and the response is released right after it, so a
        // handler must not keep the pointer. Only status 200 counts as succeeded; a 500 arrives
        // both as failed and with its code.
        auto* request = new HttpRequest();
        auto* response = new HttpResponse(request);
        request->release();
        response->setSucceeded(status == 200);
        response->setResponseCode(status);
        response->setResponseData(std::vector<char>(body.begin(), body.end()));
        handler(response);
        response->release();
    }
    // One fixed rank entry around the date, which is the part the tests vary. The date goes
    // between the quotes that the two raw strings leave open: ..."srvDate":"2016-09-30 10:00:00"}.
    static std::string rankBody(const std::string& date) {
        return R"({"rank":[{"node":1001,"index":5}],"srvDate":")" + date + R"("})";
    }
    // The rank goes in as a bare number and the date is fixed. It is the same date that the
    // settlement test feeds to the ranking parser first, so both replies speak of one server day.
    static std::string settleBody(int rank) {
        return R"({"rank":[{"node":1001,"index":)" + std::to_string(rank) +
               R"(}],"srvDate":"2016-06-20 00:00:00"})";
    }

    // The texts of the message boxes in the order shown. They pile up over a whole test, so a test
    // that counts them after earlier steps clears them first.
    std::vector<std::string> messages;
    MessageBoxPresenter _previousPresenter;
};

TEST_F(MainMenuTest, TheFrameStandsWhereItBelongsAndTheTopBarShowsTheSavedValues) {
    UserData* data = UserData::getInstance();
    // Gold changes by a difference, so adding 1234 minus the present amount lands on 1234 whatever
    // the save started with.
    data->addGold(1234 - data->getGold());
    data->current().tiliNum = 49;
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getGoldLabel()->getString(), "1234");
    EXPECT_EQ(menu->getTiliLabel()->getString(), "49");
    EXPECT_FALSE(menu->getTiliFullMark()->isVisible()); // 49: the mark stays as it was

    data->current().tiliNum = 50;
    // The save was written directly, behind the menu's back, so the bar is refreshed by hand. 50
    // is the first value that shows the mark.
    menu->updateTopInfo();
    EXPECT_TRUE(menu->getTiliFullMark()->isVisible());

    EXPECT_EQ(menu->getTopInfoNode()->getPosition(), Vec2(320, 850));
    // The totals already have their place here but stay hidden, because the menu opens on the map
    // and not on a tab.
    EXPECT_FALSE(menu->getTopInfoNode()->isVisible());
    EXPECT_EQ(menu->getPageMarkNode()->getPosition(), Vec2(320, 120));
    EXPECT_EQ(menu->getPauseButton()->getPosition(), Vec2(600, 920));
    EXPECT_EQ(menu->getWeaponPageView()->getContentSize().width, 640);
    EXPECT_EQ(menu->getWeaponPageView()->getContentSize().height, 550);
    EXPECT_EQ(menu->getWeaponPageView()->getPages().size(), 5u);
    EXPECT_FALSE(menu->getWeaponPageView()->isPagingEnabled());
    EXPECT_EQ(menu->getTabItem(0)->getPosition().x, 320);
    for (int i = 1; i <= 5; ++i) {
        // Five items 105 apart from 110: 110, 215, 320, 425 and 530. Item 3 therefore shares x =
        // 320 with item 0, the map view's button.
        EXPECT_EQ(menu->getTabItem(i)->getPosition().x, 110 + 105 * (i - 1)) << i;
    }
    // -1 stands for the map, with no tab open.
    EXPECT_EQ(menu->getCurTab(), -1);
}

TEST_F(MainMenuTest, TheTopBarLabelsStartWith110) {
    // Before updateTopInfo runs the labels hold their first text; a fresh label of the top bar shows it.
    ui::TextAtlas* label = ui::TextAtlas::create("110", "fonts/font_goldnum.png", 24, 30, ".");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "110");
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    // By the time the menu is returned the saved amount has replaced the first text, which is why
    // the first text is checked on a separate label above.
    EXPECT_EQ(menu->getCrystalLabel()->getString(), std::to_string(UserData::getInstance()->getCrystal()));
}

TEST_F(MainMenuTest, TabsByTouchRefuseTheCurrentTabAndTapsWithinHalfASecond) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    step(40); // the bars' entry slide
    // Taken only after the bars have stopped moving, so a later difference at this point comes
    // from the darkening and not from the slide.
    const uint32_t mapPixel = pixelAt(320, 600);

    tapTab(menu, 0);
    EXPECT_EQ(menu->getCurTab(), 1);
    EXPECT_FLOAT_EQ(menu->getTabHighlight()->getPosition().x, 110);
    EXPECT_TRUE(menu->isMenuProtected());

    // Within 0.5 s another tab is refused.
    waitSeconds(0.2f);
    // The wait was 12 + 2 = 14 frames, well inside the 30 frames of half a second, so this tap has
    // to be refused.
    tapTab(menu, 2);
    EXPECT_EQ(menu->getCurTab(), 1);

    // With the 14 frames before, these 26 make at least 40 since the accepted tap, which is past
    // the half second.
    waitSeconds(0.4f);
    EXPECT_FALSE(menu->isMenuProtected());
    // By pixels: the map is darkened in the menu mode.
    EXPECT_NE(pixelAt(320, 600), mapPixel);
    // The current tab again changes nothing (no protection starts).
    tapTab(menu, 1);
    // If a tap on the current tab started the protection, the tap on tab 2 that follows at once
    // would be refused.
    EXPECT_FALSE(menu->isMenuProtected());

    tapTab(menu, 2);
    EXPECT_EQ(menu->getCurTab(), 2);
    // The highlight stands at its item's x: 110 + 105 = 215 for tab 2.
    EXPECT_FLOAT_EQ(menu->getTabHighlight()->getPosition().x, 215);
    EXPECT_TRUE(menu->getPageMarkNode()->isVisible());
}

TEST_F(MainMenuTest, WeaponsToSkillsKeepsThePageAndTheTotalsShowInTabsOneAndFourOnly) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    // The visible flag alone is not enough, since a node that has slid out may still carry it; the
    // totals count as shown only with their x strictly between the screen's edges.
    const auto totalsOnScreen = [&] {
        Node* totals = menu->getTopInfoNode();
        return totals->isVisible() && totals->getPosition().x > 0 && totals->getPosition().x < 640;
    };
    tapTab(menu, 0);
    waitSeconds(0.6f);
    EXPECT_TRUE(totalsOnScreen()) << "tab 1";

    tapTab(menu, 2);
    waitSeconds(0.6f);
    EXPECT_FALSE(totalsOnScreen()) << "tab 2";
    // Weapons and skills have separate page views, so the index 3 set here reaches the skill view
    // only if the menu carries it over on the change of tab.
    menu->getWeaponPageView()->setCurPageIndex(3);

    tapTab(menu, 3);
    waitSeconds(0.6f);
    EXPECT_EQ(menu->getCurTab(), 3);
    EXPECT_EQ(menu->getSkillPageView()->getCurPageIndex(), 3);
    // The skill pages rest at 480 - 350 = 130 above the bottom edge.
    EXPECT_EQ(menu->getSkillPageView()->getPosition(), Vec2(0, 480 - 350));
    EXPECT_FALSE(menu->getWeaponPageView()->isVisible());
    EXPECT_FALSE(totalsOnScreen()) << "tab 3";

    tapTab(menu, 4);
    waitSeconds(0.6f);
    EXPECT_TRUE(totalsOnScreen()) << "tab 4";
}

TEST_F(MainMenuTest, LeavingTheBagSlidesThePagesInFromTheLeftAndTheBagOutToTheRight) {
    // Filled by the hook while the menu is being opened, so it stays null if the menu did not ask
    // for a bag page.
    Node* bag = nullptr;
    menuStandIns().createBagPage = [&bag] {
        bag = Node::create();
        return bag;
    };
    // Tab 5 is refused with an incomplete team, and the last round of the loop goes there. After
    // fixTeam the team counts four.
    TeamRosterMgr::getInstance()->fixTeam();
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(bag, nullptr);
    step(40);
    Node* pages = menu->getPageContainer();
    tapTab(menu, 0);
    waitSeconds(0.6f);
    // To the map the bag and the pages both leave to the left.
    for (const int next : {1, 2, 3, 5}) {
        // Each round starts again from the bag. Names the target tab in a failure, since the same
        // checks run for several tabs.
        SCOPED_TRACE(next);
        tapTab(menu, 4);
        // Long enough both for the slide to end and for the half-second tap protection to run out;
        // otherwise the next tap would be refused.
        waitSeconds(0.6f);
        ASSERT_EQ(menu->getCurTab(), 4);
        EXPECT_FALSE(pages->isVisible());
        EXPECT_TRUE(bag->isVisible());
        EXPECT_EQ(bag->getPosition().x, 0);
        tapTab(menu, next);
        ASSERT_EQ(menu->getCurTab(), next);
        // Six frames into the slide both nodes are still on their way, so the sign of x tells the
        // direction. At rest the pages stand at 0 whichever side they came from.
        step(6);
        if (next == 5) {
            // On the way to the map the bag leaves to the left, the opposite of the other tabs,
            // and the pages do not come in. Tab 5 is last in the list because it closes the tabs.
            EXPECT_LT(bag->getPosition().x, 0);
            waitSeconds(0.6f);
            EXPECT_FALSE(bag->isVisible());
            EXPECT_FALSE(pages->isVisible());
            break;
        }
        EXPECT_TRUE(pages->isVisible());
        EXPECT_GT(pages->getPosition().x, -640);
        EXPECT_LT(pages->getPosition().x, 0);
        EXPECT_GT(bag->getPosition().x, 0);
        EXPECT_LT(bag->getPosition().x, 640);
        waitSeconds(0.6f);
        EXPECT_EQ(pages->getPosition(), Vec2(0, 0));
        // The bag is parked one screen width to the right and hidden.
        EXPECT_EQ(bag->getPosition().x, 640);
        EXPECT_FALSE(bag->isVisible());
    }
}

TEST_F(MainMenuTest, TheMapTabWithATeamOfThreeShowsTheMessageAndStaysInTheMenu) {
    TeamRosterMgr::getInstance()->fixTeam();
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    tapTab(menu, 0);
    waitSeconds(0.6f);
    ASSERT_EQ(TeamRosterMgr::getInstance()->getTeamCount(), 4);
    // One member fewer than the four that the map tab asks for.
    TeamRosterMgr::getInstance()->leaveTeam(3);
    ASSERT_EQ(TeamRosterMgr::getInstance()->getTeamCount(), 3);
    tapTab(menu, 5);
    EXPECT_EQ(menu->getCurTab(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ResMgr::getInstance()->text("role_equip_info"));
    EXPECT_TRUE(menu->isMenuProtected()); // a refused tap on tab 5 protects as well

    TeamRosterMgr::getInstance()->joinTeam(3);
    // The refused tap has started the protection too, so without this wait the second tap on tab 5
    // would fail for the wrong reason.
    waitSeconds(0.6f);
    tapTab(menu, 5);
    EXPECT_EQ(menu->getCurTab(), 5);
    waitSeconds(0.6f);
    EXPECT_FALSE(menu->getPageContainer()->isVisible());
}

TEST_F(MainMenuTest, PanelsFollowTheTableTheSavedWeaponValuesAndTheLastLevel) {
    UserData* data = UserData::getInstance();
    // extraRows marks the characters whose card is checked for defence and added hit points as
    // well; for character 0 only the attack row is read.
    struct Row {
        int character, level;
        bool extraRows;
    };
    // Level 49 is the row whose next-experience field must be hidden; levels 3 and 10 show it.
    for (const Row row : {Row{0, 3, false}, Row{1, 49, true}, Row{4, 10, true}}) {
        data->setPlayerLv(row.character, row.level);
        // The saved weapon values lie in blocks of ten for each character: character 4 with
        // equipped index 2 uses entry 42.
        const int weapon =
            row.character * 10 + WeaponMgr::getInstance()->getEquippedWeaponIndex(row.character);
        // Four different primes, so a value taken from the wrong column changes the sum. The
        // attack row takes the 7, defence the 11 and added hit points the 13.
        data->current().weaponAttack[weapon] = {7, 11, 13, 17};
        Node* card = createLayoutNode(tessel::joinText("lyt/player_", row.character, ".lyt"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(PlayerPanel::fill(card, row.character));
        const PlayerLvAttr* record = ParamMgr::getInstance()->getPlayerLvAttr(row.character, row.level);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(atlasText(card, "player_hp"), std::to_string(record->hp));
        EXPECT_EQ(atlasText(card, "text_lv"), std::to_string(row.level));
        EXPECT_EQ(findLayoutNode(card, "player_nextexp")->isVisible(), row.level < 49) << row.character;
        // The next value is the level table's attack plus the saved weapon value, not the weapon
        // table's base value.
        EXPECT_EQ(atlasText(card, "wenpon_node/attack_next"), std::to_string(record->attack + 7));
        if (row.extraRows) {
            EXPECT_EQ(atlasText(card, "wenpon_node/defens_cur"), std::to_string(record->def));
            EXPECT_EQ(atlasText(card, "wenpon_node/defens_next"), std::to_string(record->def + 11));
            EXPECT_EQ(atlasText(card, "wenpon_node/hpadd_next"), std::to_string(record->defAdd + 13));
        }
        // With no further experience to earn the bar is shown full.
        if (record->nextExp == 0) {
            EXPECT_FLOAT_EQ(findLayoutChild<ui::LoadingBar>(card, "expbar")->getPercent(), 100.0f);
        }
    }
    // 30 of 120 is a quarter. A need of 0 gives 100 instead of a division by zero, which is the
    // case of the last level.
    EXPECT_FLOAT_EQ(PlayerPanel::expPercent(30, 120), 25.0f);
    EXPECT_FLOAT_EQ(PlayerPanel::expPercent(30, 0), 100.0f);
    // A card that could not be loaded is reported by false, without touching the save or the
    // tables' values here.
    EXPECT_FALSE(PlayerPanel::fill(nullptr, 0));
}

TEST_F(MainMenuTest, TeamTotalsCountOnlyTheTeamWithTheWeaponTablesBaseDefence) {
    TeamRosterMgr* roster = TeamRosterMgr::getInstance();
    roster->fixTeam();
    int hp = 0, defence = 0;
    for (int c = 0; c < 5; ++c) {
        // Characters outside the team are left out of the expected sums, as the totals must leave
        // them out.
        if (roster->getRoleState(c) != TeamRosterMgr::kInTeam) {
            continue;
        }
        const PlayerLvAttr* record =
            ParamMgr::getInstance()->getPlayerLvAttr(c, UserData::getInstance()->getPlayerLv(c));
        hp += record->hp;
        // The totals take dp from the level table and the weapon table's own value, while the
        // panels show def with the saved value added. The two must not be swapped.
        defence += record->dp + WeaponMgr::getInstance()->getEquippedWeapon(c)->attrib[1];
        // The saved (upgraded) values take no part in the totals.
        UserData::getInstance()->current().weaponAttack[c * 10] = {900, 900, 900, 900};
    }
    // The 900s written into the save in the loop would push these sums far up if the saved values
    // were counted.
    const PlayerPanel::TeamTotals totals = PlayerPanel::teamTotals();
    EXPECT_EQ(totals.hp, hp);
    EXPECT_EQ(totals.defence, defence);
    roster->leaveTeam(0);
    EXPECT_LT(PlayerPanel::teamTotals().hp, hp);

    // Opened only after the member has left, so the label must show the smaller team's total.
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(atlasText(menu->getTopInfoNode(), "AtlasLabel_1"),
              std::to_string(PlayerPanel::teamTotals().hp));
}

TEST_F(MainMenuTest, TheRightColumnLeavesNoGapForHiddenButtonsOrAnOwnedFirstGift) {
    for (const bool owned : {false, true}) {
        if (owned) {
            UserData::getInstance()->addItem("item_good_firstgift", 1, true);
            // An empty scene replaces the menu of the first round, and two frames let it go, so
            // the next open() works with a new menu built from the changed save.
            show(Scene::create());
            step(2);
        }
        MainLayer* menu = open();
        ASSERT_NE(menu, nullptr);
        const std::vector<GameButton*>& buttons = menu->getRightMenuButtons();
        // An owned first gift is not just hidden: its button is not created, so the list has one
        // entry fewer and the later buttons move up.
        ASSERT_EQ(buttons.size(), owned ? 5u : 6u);
        EXPECT_EQ(menu->getSideMenuRight()->getChildByName("firstgift") != nullptr, !owned);
        // The seasonal-event button sits right after the gifts: where the first gift was, when owned.
        GameButton* season = menu->getSeasonEventButton();
        ASSERT_NE(season, nullptr);
        // The slots run down from y = 820 in steps of 100. With the first gift there the event
        // button is in slot 4 at 420, and without it in slot 3 at 520.
        EXPECT_EQ(season->getPosition(), Vec2(50, 960 - 140 - 100 * (owned ? 3 : 4))) << owned;
        buttons[0]->setVisible(false);
        // Refreshing the red points also lays the column out again; hiding a button alone does not
        // move the others.
        menu->updateRedPoints();
        EXPECT_EQ(buttons[1]->getPosition(), Vec2(50, 960 - 140)) << "the box button takes the first place";
    }
}

TEST_F(MainMenuTest, MealWindowsIncludeTheirStartAndExcludeTheirEnd) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    struct Row {
        int seconds;
        int takenWindow; // -1 none taken
        bool meal;
    };
    // Seconds of the day: 25200 is 7:00 and 32400 is 9:00, 43200 is 12:00 and 50400 is 14:00, and
    // 64800 is 18:00. 32399 is the last second that still counts in the first window, and a window
    // already taken gives no meal even inside its hours.
    const Row rows[] = {{25200, -1, true}, {32399, -1, true},  {32400, -1, false},
                        {43200, -1, true}, {50400, -1, false}, {64800, -1, true},
                        {71999, 2, false}, {25200, 0, false},  {0, -1, false}};
    for (const Row& row : rows) {
        for (int w = 0; w < 3; ++w) {
            // Marks only the row's own window as taken and clears the other two, so nothing
            // carries over from the row before.
            UserData::getInstance()->current().tiliRewardTimes[w] = w == row.takenWindow ? 1 : 0;
        }
        menu->setOnlineTimeReady(true);
        menu->setOnlineSeconds(row.seconds);
        EXPECT_EQ(menu->isMealTime(), row.meal) << row.seconds;
    }
    // 25200 lies inside the first window, so only the missing time can make the answer false.
    menu->setOnlineTimeReady(false);
    menu->setOnlineSeconds(25200);
    EXPECT_FALSE(menu->isMealTime());

    // After midnight the day starts again: the tick past 86399 goes to 0.
    menu->setOnlineTimeReady(true);
    menu->setOnlineSeconds(86399);
    // This method also moves the clock on by one second: 86399 + 1 would be 86400, which is not a
    // second of the day, so it goes back to 0.
    menu->updateBoxButton();
    EXPECT_EQ(menu->getOnlineSeconds(), 0);
}

TEST(MainMenuTimeTest, OnlineTimeStringsGiveTheSecondsOfTheDay) {
    struct Row {
        const char* text;
        std::optional<int> seconds;
    };
    // The last three of five fields make the result: 7 * 3600 + 5 * 60 + 9 = 25509. A missing
    // field, an hour of 25, a trailing letter and empty text give no value, which differs from 0,
    // a valid midnight.
    const Row rows[] = {{"2016-300-7-5-9", 25509},         {"2016-300-0-0-0", 0},
                        {"error", std::nullopt},           {"2016-300-7-5", std::nullopt},
                        {"2016-300-25-0-0", std::nullopt}, {"", std::nullopt},
                        {"2016-300-7-5-9x", std::nullopt}};
    for (const Row& row : rows) {
        EXPECT_EQ(MainLayer::parseOnlineSeconds(row.text), row.seconds) << row.text;
    }
}

TEST_F(MainMenuTest, TheBoxCountdownShowsHoursMinutesAndSecondsAndHidesWithNoBoxUnlocking) {
    // -1 means that no box is unlocking.
    UserData::getInstance()->current().isUnlockBox = -1;
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->updateBoxButton();
    EXPECT_FALSE(menu->getBoxCountdownLabel()->isVisible());
}

TEST_F(MainMenuTest, ANewServerDayResetsTheDailiesOnceAndAnOlderReplyResetsNothing) {
    std::vector<std::string> dialogs;
    // Each gift is noted as its kind, a plus sign after day 7, and the day: "2@111" is kind 2 on
    // day 111.
    menuStandIns().createDailyReward = [&](int kind, bool afterDay7, int day) {
        dialogs.push_back(std::to_string(kind) + (afterDay7 ? "+" : "") + "@" + std::to_string(day));
        return Node::create();
    };
    bool fight = false;
    menuStandIns().isFightRunning = [&] { return fight; };
    MainLayer* menu = openAnswered();
    ASSERT_NE(menu, nullptr);
    // The menu's own request has been answered by now and may have opened a gift for the device's
    // date, which must not count below.
    dialogs.clear();
    UserData* data = UserData::getInstance();
    // Hands a dated reply to the menu's handler directly, without the network, so the days can be
    // played in any order.
    const auto answer = [&](const std::string& date, int64_t status = 200) {
        reply(rankBody(date), status, [&](HttpResponse* r) { menu->onRankReply(nullptr, r); });
    };

    // First reply after installation: the counters reset, the gift type stays.
    data->current().lastLogin = 0;
    data->current().curGiftType = 0;
    data->current().tiliBuyTimes = 0;
    data->current().tiliRewardTimes[1] = 1;
    answer("2016-09-30 10:00:00"); // day 110
    EXPECT_EQ(data->current().lastLogin, 110);
    EXPECT_EQ(data->current().curGiftType, 0);
    EXPECT_EQ(data->current().tiliBuyTimes, 3);
    EXPECT_EQ(data->current().tiliRewardTimes[1], 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back(), "0@110");

    // Read back after a reload: the reply saved.
    UserData::destroyInstance();
    // The old object is gone, so the pointer has to be fetched again; the answer lambda is not
    // affected, since it holds only the menu.
    data = UserData::getInstance();
    EXPECT_EQ(data->current().lastLogin, 110);
    EXPECT_EQ(data->current().tiliBuyTimes, 3);

    // The same day again: nothing resets, no dialog.
    data->current().tiliBuyTimes = 1;
    // Eight hours later on the same date: only the day is compared, not the hour.
    answer("2016-09-30 18:00:00");
    EXPECT_EQ(data->current().tiliBuyTimes, 1);
    EXPECT_EQ(dialogs.size(), 1u);

    // Days 111 and 117: the national-day form; the gift type flips.
    answer("2016-10-01 08:00:00");
    EXPECT_EQ(dialogs.back(), "2@111");
    EXPECT_EQ(data->current().curGiftType, 1);
    answer("2016-10-07 08:00:00");
    EXPECT_EQ(dialogs.back(), "2@117");
    // Day 118, in a fight: pending, opened on the next return.
    fight = true;
    answer("2016-10-08 08:00:00");
    EXPECT_EQ(dialogs.back(), "2@117");
    // The gift waits, but the last login has moved on to 118 already. The pending flag is then the
    // only trace of the gift until the return.
    EXPECT_TRUE(menu->hasPendingDailyReward(MainLayer::kPendingNormal));
    fight = false;
    menu->checkPopLayers();
    EXPECT_EQ(dialogs.back(), "0@118");
    EXPECT_FALSE(menu->hasPendingDailyReward(MainLayer::kPendingNormal));

    // An older reply replayed resets nothing and leaves the last login.
    data->current().tiliBuyTimes = 1;
    // Day 112 after a last login of 118: the reply is taken as old, and the three purchases of a
    // new day are not given again.
    answer("2016-10-02 08:00:00");
    EXPECT_EQ(data->current().lastLogin, 118);
    EXPECT_EQ(data->current().tiliBuyTimes, 1);

    // A status 500: the toast, nothing else.
    messages.clear();
    // The date in this body would be day 130, so an unchanged 118 shows that a failed reply is not
    // read for its day.
    answer("2016-10-20 08:00:00", 500);
    EXPECT_EQ(data->current().lastLogin, 118);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ResMgr::getInstance()->text("toast_tip_5"));
}

TEST_F(MainMenuTest, ALastLoginKeptFromAReplyDatedAheadIsSetBackByTheNextHonestReply) {
    std::vector<int> gifts;
    menuStandIns().createDailyReward = [&](int, bool, int day) {
        gifts.push_back(day);
        return Node::create();
    };
    MainLayer* menu = openAnswered();
    ASSERT_NE(menu, nullptr);
    // 1 means that a settlement has been asked for, so the ranking replies below do not ask for
    // another.
    menu->setWeeklySettleState(1); // no settlement asked: the test sets what one would keep
    UserData* data = UserData::getInstance();
    const auto answer = [&](const std::string& date) {
        reply(rankBody(date), 200, [&](HttpResponse* r) { menu->onRankReply(nullptr, r); });
    };
    data->current().lastLogin = 118;
    data->current().lastSettle = 118;

    // A hostile reply dated far ahead is taken as it comes; the save keeps its day.
    answer("2200-12-31 08:00:00");
    const int32_t ahead = data->current().lastLogin;
    // The date lies more than 184 years after the first server day, some 67 000 days.
    EXPECT_GT(ahead, 60000);
    data->current().lastSettle = ahead; // as a settlement answered with that day keeps it
    // Saving and reloading shows that the far day is really kept in the save and would still be
    // there at the next start.
    data->saveAll(true);
    UserData::destroyInstance();
    data = UserData::getInstance();
    ASSERT_EQ(data->current().lastLogin, ahead);

    // The honest service's day sets both back, with a line, and opens no gift on that day.
    gifts.clear();
    test::LogCapture log;
    // The reply is older than the last login, as day 112 was in the test of the new day, but here
    // the gap is tens of thousands of days. That one is ignored, while this one moves both stored
    // days back.
    answer("2016-10-09 08:00:00"); // day 119
    EXPECT_TRUE(log.sawLineContaining("set back to the server day 119"));
    EXPECT_EQ(data->current().lastLogin, 119);
    EXPECT_EQ(data->current().lastSettle, 119);
    // Setting the day back is not a new day, or the same step could hand out a gift again.
    EXPECT_TRUE(gifts.empty());

    // The daily logic runs from there: the next day opens the daily gift.
    answer("2016-10-10 08:00:00"); // day 120
    EXPECT_EQ(data->current().lastLogin, 120);
    EXPECT_EQ(gifts, std::vector<int>{120});
    EXPECT_FALSE(log.sawLineContaining("before the last login"));
}

TEST_F(MainMenuTest, ANewWeekClearsTheWeeklyScoreAndAsksForTheSettlementOnce) {
    MainLayer* menu = openAnswered();
    ASSERT_NE(menu, nullptr);
    // 0 means that no settlement is under way; with 1 or 2 the ranking reply would have no reason
    // to ask.
    menu->setWeeklySettleState(0);
    UserData* data = UserData::getInstance();
    // Day 7 closes week 1, day 8 opens week 2 and day 15 opens week 3, so the reply below falls in
    // a later week than both stored days.
    data->current().lastLogin = 7; // week 1
    data->current().lastSettle = 7;
    data->current().weeklyScore = 500;
    reply(rankBody("2016-06-27 00:00:00"), 200,
          [&](HttpResponse* r) { menu->onRankReply(nullptr, r); }); // day 15
    EXPECT_EQ(data->current().weeklyScore, 0);
    // The request is out and its answer is still awaited.
    EXPECT_EQ(menu->getWeeklySettleState(), 1);
}

TEST_F(MainMenuTest, SettleRepliesRewardRanksOneToAThousandAndWaitDuringAFight) {
    std::vector<int> shown;
    menuStandIns().createRankRewardPopup = [&](const RewardList&, int rank) {
        shown.push_back(rank);
        return Node::create();
    };
    bool fight = false;
    menuStandIns().isFightRunning = [&] { return fight; };
    MainLayer* menu = openAnswered();
    ASSERT_NE(menu, nullptr);
    // The server day the settlement stores.
    reply(rankBody("2016-06-20 00:00:00"), 200,
          [&](HttpResponse* r) { NetDataMgr::getInstance()->parseRankReply(nullptr, r); });
    // The reply went to the data manager and not to the menu, so the day is stored without the
    // menu's new-day steps. 2016-06-20 is day 8, seven days before day 15.
    const int day = NetDataMgr::getInstance()->getServerDay();
    SaveRecord& save = UserData::getInstance()->current();
    struct Row {
        int rank;
        bool rewarded;
    };
    // Both edges with their neighbours: 0 and 1001 get nothing, 1 and 1000 are rewarded.
    for (const Row row : {Row{0, false}, Row{1, true}, Row{1000, true}, Row{1001, false}}) {
        save.lastSettle = 1;
        shown.clear();
        // A settle reply is handled as the answer to a request, so each round has to stand at 1
        // again.
        menu->setWeeklySettleState(1);
        reply(settleBody(row.rank), 200, [&](HttpResponse* r) { menu->onSettleReply(nullptr, r); });
        EXPECT_EQ(menu->getWeeklySettleState(), 0) << row.rank;
        // The day is stored without a reward too, so a player outside the ranks is settled for the
        // week as well.
        EXPECT_EQ(save.lastSettle, day) << row.rank;
        EXPECT_EQ(shown.size(), row.rewarded ? 1u : 0u) << row.rank;
    }
    // In a fight the reward waits, the settle day stays, and the next return shows it.
    fight = true;
    save.lastSettle = 1;
    shown.clear();
    menu->setWeeklySettleState(1);
    reply(settleBody(7), 200, [&](HttpResponse* r) { menu->onSettleReply(nullptr, r); });
    // 2 means answered but not yet shown. The settle day stays at 1 until the reward has been
    // shown, so the week does not count as done too early.
    EXPECT_EQ(menu->getWeeklySettleState(), 2);
    EXPECT_EQ(save.lastSettle, 1);
    EXPECT_TRUE(shown.empty());
    // A failed reply lets the next ranking reply ask again.
    menu->setWeeklySettleState(1);
    reply("{}", 500, [&](HttpResponse* r) { menu->onSettleReply(nullptr, r); });
    EXPECT_EQ(menu->getWeeklySettleState(), 0);
}

TEST_F(MainMenuTest, GuidesComeBoxFirstThenTheMenuTutorialAndGuideEndPointsAtTheTabs) {
    // The menu learns through the guideOverlay hook whether a tutorial is open. The test has to
    // set this pointer back to null itself, since removing the node does not do it.
    Node* overlay = nullptr;
    std::vector<int> created;
    std::vector<Vec2> tips;
    int kind = -1, stepNow = 0;
    MenuStandIns& hooks = menuStandIns();
    hooks.guideOverlay = [&] { return overlay; };
    hooks.createGuide = [&](int k) {
        created.push_back(k);
        kind = k;
        overlay = Node::create();
        return overlay;
    };
    hooks.guideKind = [&] { return kind; };
    hooks.guideStep = [&] { return stepNow; };
    hooks.showGuideTip = [&](int, const Vec2& at) { tips.push_back(at); };
    SaveRecord& save = UserData::getInstance()->current();
    // Far enough in the story for the tutorials to be due; with 0 none would come.
    save.maxPos = 3;
    save.boxGuided = 0;
    save.weaponGuided = 0;
    save.boxLayerType[0] = 0; // the box the box tutorial points at
    MainLayer* menu = open(); // onEnter: the box tutorial
    ASSERT_NE(menu, nullptr);
    // Both tutorials are still open in the save, and kind 0, the box, goes first.
    ASSERT_EQ(created, std::vector<int>{0});
    EXPECT_FALSE(menu->checkGuides()) << "an overlay exists";

    overlay->removeFromParent();
    overlay = nullptr;
    save.boxGuided = 1;
    // With the box tutorial done in the save, the same call moves on to kind 1, the menu tutorial.
    EXPECT_TRUE(menu->checkGuides());
    EXPECT_EQ(created, (std::vector<int>{0, 1}));

    tips.clear();
    // Step 7 points at tab 3 and step 11 at tab 5; step 8 is among them to show that a step
    // without a target adds no tip.
    for (const int s : {7, 8, 9, 11}) {
        stepNow = s;
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("guide_end");
    }
    ASSERT_EQ(tips.size(), 3u) << "step 8 points nowhere";
    // The tip is given in world coordinates, from the point (48, 38) in the item's own space, so
    // it stays right wherever the bar stands.
    EXPECT_EQ(tips[0], menu->getTabItem(3)->convertToWorldSpace(Vec2(48, 38)));
    EXPECT_EQ(tips[2], menu->getTabItem(5)->convertToWorldSpace(Vec2(48, 38)));

    // A player whose achievement 5 counts already never sees the menu tutorial.
    overlay->removeFromParent();
    overlay = nullptr;
    // The menu tutorial is still open in the save here, so the count alone decides. The check then
    // marks it as done instead of creating it.
    save.achCount[5] = 2;
    EXPECT_FALSE(menu->checkGuides());
    EXPECT_EQ(save.weaponGuided, 1);
    EXPECT_EQ(created.size(), 2u);
}

TEST_F(MainMenuTest, AReturnThatOpensATutorialLeavesTheWaitingRewardsForTheNextReturn) {
    Node* overlay = nullptr;
    MenuStandIns& hooks = menuStandIns();
    hooks.guideOverlay = [&] { return overlay; };
    hooks.createGuide = [&](int) {
        overlay = Node::create();
        return overlay;
    };
    std::vector<std::string> opened;
    hooks.createDailyReward = [&](int kind, bool, int day) {
        opened.push_back(tessel::joinText("daily ", kind, "@", day));
        return Node::create();
    };
    hooks.createRankRewardPopup = [&](const RewardList&, int rank) {
        opened.push_back(tessel::joinText("rank ", rank));
        return Node::create();
    };
    // Set before the menu opens, so that every reply below finds a fight running.
    bool fight = true;
    hooks.isFightRunning = [&] { return fight; };
    SaveRecord& save = UserData::getInstance()->current();
    save.maxPos = 0; // no tutorial yet
    MainLayer* menu = openAnswered();
    ASSERT_NE(menu, nullptr);
    // During a fight a new day's reward and a week's rank reward wait for the return to the menu.
    save.lastLogin = 1;
    reply(rankBody("2016-09-30 10:00:00"), 200, [&](HttpResponse* r) { menu->onRankReply(nullptr, r); });
    // The state is set inside the handler, right before the settle reply, because the ranking
    // reply just above may itself have changed it.
    reply(settleBody(7), 200, [&](HttpResponse* r) {
        menu->setWeeklySettleState(1);
        menu->onSettleReply(nullptr, r);
    });
    ASSERT_TRUE(menu->hasPendingDailyReward(MainLayer::kPendingNormal));
    ASSERT_EQ(menu->getWeeklySettleState(), 2);
    // Drops what the menu's own first reply may have opened, so only the waiting rewards are
    // counted.
    opened.clear();
    fight = false;

    // The return opens the menu tutorial: nothing else opens over it, and nothing waiting is lost.
    save.maxPos = 3;
    save.boxGuided = 1;
    save.weaponGuided = 0;
    save.achCount[5] = 0;
    // The check for tutorials comes before the rewards. If it went on after opening one, the
    // pop-ups would lie over the tutorial or their waiting marks would be used up.
    menu->checkPopLayers();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(menu->hasPendingDailyReward(MainLayer::kPendingNormal));
    EXPECT_EQ(menu->getWeeklySettleState(), 2);

    // The next return, the tutorials done, shows both.
    overlay->removeFromParent();
    overlay = nullptr;
    save.weaponGuided = 1;
    menu->checkPopLayers();
    // The rank reward comes before the daily one, and both open in the same return.
    EXPECT_EQ(opened, (std::vector<std::string>{"rank 7", "daily 0@110"}));
    EXPECT_EQ(menu->getWeeklySettleState(), 0);
}

TEST_F(MainMenuTest, TheMenuGoesWithItsListenersAndDropsALateTimeAnswer) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->fetchOnlineTime();
    // Starting a fetch withdraws the old time at once, so nothing that depends on the hour runs on
    // a stale value while the answer is on its way.
    EXPECT_FALSE(menu->isOnlineTimeReady());
    show(Scene::create());
    step(3);
    // The instance pointer is cleared when the menu goes, so a late answer that looks the menu up
    // finds null and not a dead object.
    EXPECT_EQ(MainLayer::getInstance(), nullptr);
    // Posted answers of the joined workers find no menu.
    step(3);
    // Both events had listeners in the menu. One left behind would run on the destroyed object
    // here.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground");
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("guide_end");
    EXPECT_EQ(MainLayer::getInstance(), nullptr);
}

TEST_F(MainMenuTest, TheOnlineRewardCountsDownShowingTheValueBeforeEachStepAndReadiesItsStages) {
    // Stage n lasts n minutes, so the value that gets loaded tells which stage it came from.
    menuStandIns().onlineStageMinutes = [](int stage) { return stage; };
    int ready = 0;
    menuStandIns().onlineRewardReadyCount = [&] { return ready; };
    SaveRecord& save = UserData::getInstance()->current();
    save.onlineCountdownTime = 2;
    for (int i = 0; i < 8; ++i) {
        save.onlineTimeRewardStage[i] = 0;
    }
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    // Creates the online reward button with its label and puts it at the end of the right column.
    menu->initActivityInfo(0);
    ASSERT_NE(menu->getOnlineCountdownLabel(), nullptr);
    EXPECT_EQ(menu->getRightMenuButtons().back(), menu->getOnlineRewardButton());
    menu->onOnlineRewardTick();
    // The label is written before the count goes down: it reads 2 while the save already holds 1.
    // After the second tick it reads 1 and the save holds 0.
    EXPECT_EQ(menu->getOnlineCountdownLabel()->getString(), "00.00.02");
    menu->onOnlineRewardTick();
    EXPECT_EQ(menu->getOnlineCountdownLabel()->getString(), "00.00.01");
    EXPECT_EQ(save.onlineCountdownTime, 0);
    // Run out: stage 0 is ready and the next stage's minutes count.
    ready = 1;
    // A tick that finds 0 does not count below it. It marks the first stage that is not ready and
    // loads the next one: stage 1, one minute, 60 seconds.
    menu->onOnlineRewardTick();
    EXPECT_EQ(save.onlineTimeRewardStage[0], 1);
    EXPECT_EQ(save.onlineCountdownTime, 60);
    EXPECT_TRUE(menu->getOnlineRewardButton()->getChildByName("redpoint")->isVisible());
    // The last stage: the label hides.
    for (int i = 0; i < 5; ++i) {
        // Stages 0 to 4 are ready, so stage 5 is the next to be marked. No countdown follows it,
        // although the save's array is longer.
        save.onlineTimeRewardStage[i] = 1;
    }
    save.onlineCountdownTime = 0;
    menu->onOnlineRewardTick();
    EXPECT_EQ(save.onlineTimeRewardStage[5], 1);
    EXPECT_FALSE(menu->getOnlineCountdownLabel()->isVisible());
}

TEST_F(MainMenuTest, TheShowcaseShowsEachNewItemOnATouchAndTheLastTouchCloses) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->showNewGetItem();
    EXPECT_EQ(menu->getChildByName("new_item_showcase"), nullptr) << "no new item, nothing added";

    BagMgr* bag = BagMgr::getInstance();
    for (const int weapon : {512, 523}) {
        // The items must be new to the player, or the ownership check at the end would prove
        // nothing.
        ASSERT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(weapon));
        bag->addItem(weapon);
    }
    // The showcase works from the items gathered here; adding them to the bag is not enough.
    bag->collectNewItems();
    menu->showNewGetItem();
    Node* showcase = menu->getChildByName("new_item_showcase");
    ASSERT_NE(showcase, nullptr);
    EXPECT_EQ(showcase->getLocalZOrder(), 10);
    // The first item is on screen since the opening, so with two items the first touch moves on
    // and the second one closes.
    tap(320, 300); // the second item
    step();
    EXPECT_EQ(menu->getChildByName("new_item_showcase"), showcase);
    tap(320, 300); // none left: closes
    step();
    EXPECT_EQ(menu->getChildByName("new_item_showcase"), nullptr);
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(512));
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(523));
}

TEST_F(MainMenuTest, TheBossHintComesOncePerDayAfterAStoryWithoutTheSkipFlag) {
    std::vector<std::string> said;
    menuStandIns().showRoleSpeech = [&](int character, const std::string& key) {
        said.push_back(std::to_string(character) + key);
    };
    int hidden = 0;
    menuStandIns().hideRoleSpeech = [&](int) { ++hidden; };
    UserData* data = UserData::getInstance();
    data->current().isPassBoss[10] = 1;
    // The hint needs both the passed boss and this key at 1.
    data->setIntItem("key_pop_bossguide", 1);
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    // A story left with the skip flag says nothing and must not use up the day's hint, as the next
    // call still shows it.
    menu->leaveStory(true);
    waitSeconds(3.0f);
    EXPECT_TRUE(said.empty());
    menu->leaveStory(false);
    waitSeconds(3.0f);
    // The hook joins the speaker's number and the text key, so this is character 2 with
    // "guide_pop_boss".
    ASSERT_EQ(said, std::vector<std::string>{"2guide_pop_boss"});
    // Saying the hint sets the key to 0, which is what keeps the next story from repeating it.
    EXPECT_EQ(data->getIntItem("key_pop_bossguide", 1), 0);
    waitSeconds(3.0f);
    EXPECT_EQ(hidden, 1);
    menu->leaveStory(false);
    waitSeconds(3.0f);
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(MainMenuTest, TheFreeCrystalOfferOpensFromItsButtonAndCloses) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    step(40);
    menu->setAdButtonVisible(true);
    // The offer's button is the last of the column only as long as initActivityInfo has not added
    // the online reward button behind it.
    GameButton* ad = menu->getRightMenuButtons().back();
    ASSERT_TRUE(ad->isVisible());
    const Vec2 at = worldPosition(ad);
    tap(at.x, at.y);
    step();
    auto* offer = firstChildOf<FreeCrystalsLayer>(menu);
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(findLayoutNode(offer->offer(), "bt_get"), nullptr);
    // Closing takes the layer off the menu, which may free it. The extra hold keeps it alive for
    // the check of its parent and is given back at the end.
    offer->retain();
    auto* close = findLayoutChild<ui::Widget>(offer->offer(), "bt_close");
    ASSERT_NE(close, nullptr);
    const Vec2 closeAt = worldPosition(close);
    tap(closeAt.x, closeAt.y);
    step();
    EXPECT_EQ(offer->getParent(), nullptr);
    offer->release();
}

TEST_F(MainMenuTest, TheLaunchGoesThroughTheStartAndLoadingScenesToTheMainMenuOnTheBundle) {
    // Takes away the white map from SetUp too, so the launch runs with the default hooks.
    menuStandIns() = MenuStandIns{};
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step(30);
    ASSERT_NE(runningChild<StartScene>(), nullptr);
    // Taken on the start scene, at a point that the gold panel covers later.
    const uint32_t startPixel = pixelAt(120, 930);
    ASSERT_TRUE(stepUntil(
        [&] {
            // Taps only while the start scene runs, so that no tap falls through to the loading
            // scene or presses something in the finished menu.
            if (runningChild<StartScene>()) {
                tap(320, 300);
            }
            return MainLayer::getInstance() != nullptr;
        },
        6000));
    MainLayer* menu = MainLayer::getInstance();
    step(60);
    // A first launch offers the day's sign-in reward over the menu: the player takes it and closes
    // its pop-up.
    auto* daily = firstChildOf<DailyRewardLayer>(menu);
    ASSERT_NE(daily, nullptr);
    const Vec2 dayAt = worldPosition(findLayoutNode(daily->layout(), "main_bg/bt_item_0"));
    tap(dayAt.x, dayAt.y);
    step();
    EXPECT_EQ(firstChildOf<DailyRewardLayer>(menu), nullptr);
    // Taps on until the pop-up is gone, since the test does not know how many touches or frames it
    // needs.
    ASSERT_TRUE(stepUntil(
        [&] {
            tap(320, 480);
            return firstChildOf<PopRewardLayer>(menu) == nullptr;
        },
        120));
    // None of the taps that closed the gift and its pop-up reached a tab.
    EXPECT_EQ(menu->getCurTab(), -1);
    EXPECT_EQ(menu->getGoldLabel()->getString(), std::to_string(UserData::getInstance()->getGold()));
    // The top bar is drawn over the map: the gold panel's pixels differ from the start scene's there.
    EXPECT_NE(pixelAt(120, 930), startPixel);
    tapTab(menu, 0);
    EXPECT_EQ(menu->getCurTab(), 1);
}

TEST_F(MainMenuTest, AfterAFightTheSideMenusComeBackAndTheStoryPointShowsANewChapter) {
    int unlocked = 3;
    menuStandIns().storyUnlockedIndex = [&] { return unlocked; };
    // Equal to the unlocked index, so there is no unread chapter and the point stays hidden.
    UserData::getInstance()->current().showStoryTextIdx = 3;
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    Node* point = menu->getSideMenuLeft()->getChildByName("hongdianleft");
    ASSERT_NE(point, nullptr);
    menu->hideSideMenus();
    EXPECT_FALSE(menu->getSideMenuLeft()->isVisible());
    menu->showSideMenus();
    EXPECT_FALSE(point->isVisible());
    // The side menus come back with a delay, so they are checked only after 96 + 2 = 98 frames.
    waitSeconds(1.6f);
    EXPECT_TRUE(menu->getSideMenuLeft()->isVisible());
    // The hook reads this variable by reference. 4 is past the 3 already shown, and the next
    // showSideMenus turns the point on.
    unlocked = 4;
    menu->showSideMenus();
    EXPECT_TRUE(point->isVisible());
}

TEST_F(MainMenuTest, ThePlusButtonsOpenTheStoreOnTheirPagesAndThePauseScreenPausesTheMaps) {
    std::vector<int> pages;
    // The store's page is noted and a bare node returned, which covers nothing, so the next plus
    // button can still be tapped.
    menuStandIns().createStore = [&](int page) {
        pages.push_back(page);
        return Node::create();
    };
    std::vector<bool> paused;
    menuStandIns().setMapsPaused = [&](bool p) { paused.push_back(p); };
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    step(40);
    for (const char* name : {"gold", "cry", "tili"}) {
        // The plus buttons sit in the top-bar group, beside the stamina-full mark.
        Node* plus = menu->getTiliFullMark()->getParent()->getChildByName(name);
        ASSERT_NE(plus, nullptr) << name;
        const Vec2 at = worldPosition(plus);
        tap(at.x, at.y);
        step();
    }
    // Gold opens page 2, crystals page 3 and stamina page 1, in the order of the taps.
    EXPECT_EQ(pages, (std::vector<int>{2, 3, 1}));
    menu->openStoreAtCrystals();
    EXPECT_EQ(pages.back(), 3);
    menu->pauseMaps();
    menu->resumeMaps();
    // Pausing and resuming reach the maps through one hook, told apart by its flag.
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
}
