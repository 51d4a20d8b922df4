// The main menu's callbacks on the real bundle, headless, driven by touches: the side buttons and the
// screens they open (at z 9, only while the map shows), their locks and messages, the endless button's
// first opening, the treasure-box button's phases, the free-crystal offer and the ad clients behind it,
// the online reward, the page marks, the delayed calls of the tab switch and the slides, and the new-item
// showcase. The screens themselves are stand-ins through the menu's hooks, except the purchase dialog.
#include "mainmenu/MainLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "app/VideoAds.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/StandInMenu.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/GLView.h"
#include "rewards/MagPieMgr.h"
#include "scenes/ScreenTestSupport.h"
#include "store/FreeCrystalsLayer.h"
#include "store/PurchaseLayer.h"
#include "ui/RichElement.h"
#include "ui/RichText.h"
#include "ui/Text.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;

namespace {

// The left column from the top, as the menu lays it out.
enum Left { kDayTasks, kEndless, kDungeons, kFurnace, kAchievements, kStory };

class RecordingAdClient final : public VideoAdClient {
public:
    void init() override { ++inits; }
    bool isReady() const override { return false; }
    void show() override { ++shows; }
    int inits = 0;
    int shows = 0;
};

} // namespace

class MainMenuCallbacksTest : public ScreenTest {
protected:
    // The item managers are no game singletons: neither a previous test's nor these tests' own stay.
    static void dropItemManagers() {
        BagMgr::destroyInstance();
        SkillEquipMgr::destroyInstance();
        WeaponMgr::destroyInstance();
        TeamRosterMgr::destroyInstance();
    }
    void SetUp() override {
        ScreenTest::SetUp();
        dropItemManagers();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        _previousPresenter =
            setMessageBoxPresenter([this](const std::string& text) { messages.push_back(text); });
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
        // Every screen a stand-in named after the screen, counted as it is made.
        MenuStandIns& hooks = menuStandIns();
        hooks.createScreen = [this](const std::string& screen) -> Node* {
            opened.push_back(screen);
            if (nullScreens) {
                return nullptr;
            }
            Node* node = Node::create();
            node->setName(screen);
            return node;
        };
        hooks.createStore = [this](int page) -> Node* {
            opened.push_back(tessel::joinText("StoreLayer2@", page));
            Node* node = Node::create();
            node->setName("StoreLayer2");
            return node;
        };
        hooks.createPauseLayer = [this]() -> Node* {
            opened.push_back("PauseLayer");
            Node* node = Node::create();
            node->setName("PauseLayer");
            return node;
        };
        _previousAds = setVideoAdClient(&ads);
        hooks.createWordMap = [] { return LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255)); };
        // A team of four, so that the map tab may be chosen again.
        TeamRosterMgr::getInstance()->fixTeam();
    }
    void TearDown() override {
        setVideoAdClient(_previousAds);
        setMessageBoxPresenter(_previousPresenter);
        ScreenTest::TearDown();
        dropItemManagers();
        menuStandIns() = MenuStandIns{};
    }

    MainLayer* open() {
        Scene* scene = StandInMenu::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        show(scene);
        step(40); // the side menus' entry slide
        return MainLayer::getInstance();
    }
    // A ranking reply as the service would send it: the ranking counts as loaded.
    void answerRanking(MainLayer* menu) {
        const std::string body = R"({"rank":[{"node":1001,"index":5}],"srvDate":"2016-08-11 10:00:00"})";
        auto* request = new network::HttpRequest();
        auto* response = new network::HttpResponse(request);
        request->release();
        response->setSucceeded(true);
        response->setResponseCode(200);
        response->setResponseData(std::vector<char>(body.begin(), body.end()));
        menu->onRankReply(nullptr, response);
        response->release();
    }
    static GameButton* leftButton(MainLayer* menu, int row) {
        const float y = 960.0f - 120.0f - 100.0f * float(row);
        for (Node* child : menu->getSideMenuLeft()->getChildren()) {
            auto* button = dynamic_cast<GameButton*>(child);
            if (button && button->getPosition() == Vec2(50.0f, y)) {
                return button;
            }
        }
        return nullptr;
    }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 at = worldPosition(node);
        tap(at.x, at.y);
        step();
    }
    void touchMove(float x, float y) {
        GLView* view = Director::getInstance()->getOpenGLView();
        const intptr_t id = 1;
        const float px = x / kPointsPerPixel;
        const float py = view->getFrameSize().height - y / kPointsPerPixel;
        view->handleTouchesMove(1, &id, &px, &py);
    }
    void tapTab(MainLayer* menu, int n) {
        tapNode(menu->getTabItem(n));
        step(36); // past the tab-switch lock
    }
    void waitSeconds(float seconds) { step(int(seconds * 60.0f) + 2); }
    // The menu's child at z 9 named after a screen, or null.
    static Node* openedAt9(MainLayer* menu, const std::string& name) {
        Node* node = menu->getChildByName(name);
        return node && node->getLocalZOrder() == 9 ? node : nullptr;
    }
    static std::string text(const char* key) { return ResMgr::getInstance()->text(key); }

    std::vector<std::string> messages;
    std::vector<std::string> opened;
    bool nullScreens = false;
    RecordingAdClient ads;
    MessageBoxPresenter _previousPresenter;
    VideoAdClient* _previousAds = nullptr;
};

TEST_F(MainMenuCallbacksTest, EachSideButtonOpensItsScreenAtZ9OnlyWhileTheMapShows) {
    SaveRecord& save = UserData::getInstance()->current();
    save.isPassBoss[5] = 1;
    save.isPassBoss[19] = 1;
    MagPieMgr::getInstance()->setCurTask(0); // the magpie event runs: its button shows
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->setOnlineTimeReady(true);
    menu->initGuoqingActivity(0);
    const std::vector<GameButton*>& right = menu->getRightMenuButtons();
    struct Row {
        const char* screen;
        std::function<Node*()> button;
    } rows[] = {
        {"PauseLayer", [&] { return menu->getPauseButton(); }},
        {"DayActivityLayer", [&] { return leftButton(menu, kDayTasks); }},
        {"DungeonLayer", [&] { return leftButton(menu, kDungeons); }},
        {"BGLLayer", [&] { return leftButton(menu, kFurnace); }},
        {"AchieveLayer", [&] { return leftButton(menu, kAchievements); }},
        {"StoryInfoLayer", [&] { return leftButton(menu, kStory); }},
        {"StoreLayer2@0", [&] { return right[0]; }},
        {"BoxLayer", [&] { return menu->getBoxButton(); }},
        {"GiftLayer", [&] { return right[2]; }},
        {"MagPieLayer", [&] { return menu->getSeasonEventButton(); }},
        {"GuoqingLayer", [&] { return right.back(); }},
    };
    // The map has not been left yet (tab -1): each opens its screen.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        opened.clear();
        tapNode(row.button());
        ASSERT_EQ(opened, std::vector<std::string>{row.screen});
        const std::string name = std::string(row.screen).substr(0, std::string(row.screen).find('@'));
        Node* screen = openedAt9(menu, name);
        ASSERT_NE(screen, nullptr);
        screen->removeFromParent();
    }
    EXPECT_TRUE(messages.empty());
    // The first-gift pack is the real purchase dialog.
    tapNode(right[3]);
    auto* purchase = firstChildOf<PurchaseLayer>(menu);
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->getLocalZOrder(), 9);
    purchase->removeFromParent();
    step();

    // In the menu's pages every side button but the pause button is ignored, without a word.
    tapTab(menu, 0);
    ASSERT_EQ(menu->getCurTab(), 1);
    const size_t children = menu->getChildrenCount();
    opened.clear();
    for (const Row& row : rows) {
        if (std::string(row.screen) != "PauseLayer") {
            tapNode(row.button());
        }
    }
    tapNode(right[3]);
    EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    EXPECT_EQ(menu->getChildrenCount(), children);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(firstChildOf<PurchaseLayer>(menu), nullptr);

    // Back on the map (tab 5) they open again; a screen that cannot be made adds nothing.
    tapTab(menu, 5);
    ASSERT_EQ(menu->getCurTab(), 5);
    tapNode(leftButton(menu, kAchievements));
    EXPECT_NE(openedAt9(menu, "AchieveLayer"), nullptr);
    nullScreens = true;
    const size_t before = menu->getChildrenCount();
    opened.clear();
    tapNode(leftButton(menu, kStory));
    tapNode(menu->getBoxButton());
    EXPECT_EQ(opened, (std::vector<std::string>{"StoryInfoLayer", "BoxLayer"}));
    EXPECT_EQ(menu->getChildrenCount(), before);
}

TEST_F(MainMenuCallbacksTest, LockedButtonsAnswerWithTheirMessagesAndOpenNothing) {
    SaveRecord& save = UserData::getInstance()->current();
    save.isPassBoss[5] = 0;
    save.isPassBoss[19] = 0;
    save.storyIdx = 4;
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    // The menu's own reading of the time of day answers first; then the time is taken as unknown.
    stepUntil([&] { return menu->isOnlineTimeReady(); }, 300);
    menu->setOnlineTimeReady(false);
    struct Row {
        const char* name;
        std::function<void()> setUp;
        std::function<Node*()> button;
        const char* message;
    } rows[] = {
        {"dungeons before position 5 is won", [] {}, [&] { return leftButton(menu, kDungeons); },
         "dungeon_luck"},
        {"furnace before position 19 is won", [] {}, [&] { return leftButton(menu, kFurnace); }, "bgl_luck"},
        {"boxes before the server time is known", [] {}, [&] { return menu->getBoxButton(); }, "box_net_err"},
        {"endless mode before story 5", [] {}, [&] { return leftButton(menu, kEndless); }, "toast_tip_7"},
        {"endless mode before a ranking reply", [&] { save.storyIdx = 5; },
         [&] { return leftButton(menu, kEndless); }, "toast_tip_1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.setUp();
        messages.clear();
        tapNode(row.button());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], text(row.message));
        EXPECT_FALSE(messages[0].empty());
    }
    EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    // The box's lock answers in the menu's pages as well; the others stay silent there.
    tapTab(menu, 0);
    messages.clear();
    tapNode(leftButton(menu, kDungeons));
    tapNode(menu->getBoxButton());
    EXPECT_EQ(messages, std::vector<std::string>{text("box_net_err")});
}

TEST_F(MainMenuCallbacksTest, TheFirstEndlessOpeningSetsTheFlagAndTakesTheRingOnlyWhenTheScreenOpens) {
    SaveRecord& save = UserData::getInstance()->current();
    save.storyIdx = 5;
    save.maxPos = 6;
    save.boxGuided = 1;
    save.weaponGuided = 1;
    save.endlessGuided = 0;
    MainLayer* menu = open(); // its return check puts the tap ring on the endless button
    ASSERT_NE(menu, nullptr);
    answerRanking(menu);
    GameButton* endless = menu->getEndlessButton();
    ASSERT_NE(endless->getChildByName("guangquan"), nullptr);

    // The screen cannot be made: the menu stays as it was, ring and flag included.
    nullScreens = true;
    tapNode(endless);
    EXPECT_EQ(opened, std::vector<std::string>{"EndlessMainLayer"});
    EXPECT_NE(endless->getChildByName("guangquan"), nullptr);
    EXPECT_EQ(save.endlessGuided, 0);

    nullScreens = false;
    tapNode(endless);
    EXPECT_NE(openedAt9(menu, "EndlessMainLayer"), nullptr);
    EXPECT_EQ(endless->getChildByName("guangquan"), nullptr);
    EXPECT_EQ(save.endlessGuided, 1);
    // Again: the screen opens and nothing else changes.
    tapNode(endless);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_TRUE(messages.empty());
    UserData::destroyInstance(); // read back from the store
    EXPECT_EQ(UserData::getInstance()->current().endlessGuided, 1);
}

TEST_F(MainMenuCallbacksTest, TheBoxArmatureSwellsWhileHeldAndAPressEndingOutsideOnlyRestoresIt) {
    int stepEnds = 0;
    Node* overlay = Node::create();
    overlay->retain();
    menuStandIns().guideOverlay = [&] { return overlay; };
    menuStandIns().guideStepEnd = [&] { ++stepEnds; };
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->setOnlineTimeReady(true);
    mosaic::Armature* armature = menu->getBoxArmature();
    ASSERT_NE(armature, nullptr);
    const Vec2 at = worldPosition(menu->getBoxButton());

    touchDown(at.x, at.y);
    step();
    EXPECT_FLOAT_EQ(armature->getScale(), 1.1f);
    touchMove(at.x, at.y - 5.0f); // still on the button
    step();
    EXPECT_FLOAT_EQ(armature->getScale(), 1.1f) << "a move leaves the swell";
    touchMove(320.0f, 480.0f); // off the button: released there, the press is cancelled
    touchUp(320.0f, 480.0f);
    step();
    EXPECT_FLOAT_EQ(armature->getScale(), 1.0f);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(stepEnds, 0);

    // A whole press: the tutorial's step ends and the boxes open.
    tapNode(menu->getBoxButton());
    EXPECT_FLOAT_EQ(armature->getScale(), 1.0f);
    EXPECT_EQ(stepEnds, 1);
    EXPECT_NE(openedAt9(menu, "BoxLayer"), nullptr);
    overlay->release();
}

TEST_F(MainMenuCallbacksTest, TheFreeCrystalOfferAsksForAVideoHidesItsButtonAndGrantsNothing) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ads.inits, 1) << "the menu starts the ad client";
    GameButton* button = menu->getVideoAdButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    menu->setAdButtonVisible(true);
    const int crystals = UserData::getInstance()->getCrystal();

    tapNode(button);
    auto* offer = firstChildOf<FreeCrystalsLayer>(menu);
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->offer(), nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), 9);
    EXPECT_FLOAT_EQ(offer->offer()->getPositionY(), 960.0f / 2.0f - 480.0f);
    offer->retain();
    tapNode(findLayoutNode(offer->offer(), "bt_get"));
    EXPECT_EQ(offer->getParent(), nullptr);
    offer->release();
    EXPECT_EQ(ads.shows, 1);
    // Hidden whatever the video does next; the column closes the gap.
    EXPECT_FALSE(button->isVisible());
    step(30);
    EXPECT_EQ(UserData::getInstance()->getCrystal(), crystals);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainMenuCallbacksTest, TheFreeCrystalOfferDimsTheMenuAndTakesTheTapsBesideItsPanel) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->setOnlineTimeReady(true);
    menu->setAdButtonVisible(true);
    step();
    // A point of the (white) map between the columns, above the offer's panel.
    const float mapX = 320.0f;
    const float mapY = 780.0f;
    const uint32_t before = pixelAt(mapX, mapY);
    tapNode(menu->getVideoAdButton());
    auto* offer = firstChildOf<FreeCrystalsLayer>(menu);
    ASSERT_NE(offer, nullptr);
    auto* panel = findLayoutChild<ui::Widget>(offer->offer(), "main_bg");
    ASSERT_NE(panel, nullptr);
    step();
    const uint32_t after = pixelAt(mapX, mapY);
    for (int shift : {24, 16, 8}) {
        SCOPED_TRACE(shift);
        EXPECT_GT((before >> shift) & 0xff, 200u) << "the map shows there before the offer";
        EXPECT_LT((after >> shift) & 0xff, 128u) << "the offer dims the menu";
    }

    // The daily tasks' button lies beside the panel: its tap reaches nothing of the menu.
    GameButton* daily = leftButton(menu, kDayTasks);
    ASSERT_NE(daily, nullptr);
    const Vec2 at = worldPosition(daily);
    ASSERT_FALSE(panel->getBoundingBox().containsPoint(panel->getParent()->convertToNodeSpace(at)));
    opened.clear();
    tap(at.x, at.y);
    step();
    EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    EXPECT_EQ(offer->getParent(), menu) << "a tap beside the panel leaves the offer open";

    // Closed, the same tap opens the daily tasks again.
    tapNode(findLayoutNode(offer->offer(), "bt_close"));
    EXPECT_EQ(firstChildOf<FreeCrystalsLayer>(menu), nullptr);
    tap(at.x, at.y);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"DayActivityLayer"});
    EXPECT_EQ(ads.shows, 0);
}

TEST_F(MainMenuCallbacksTest, OnlyTheTestAdClientShowsTheFreeCrystalButton) {
    AdRewardDelegate delegate;
    UnavailableAdClient unavailable;
    TestAdClient test(delegate);
    const struct Row {
        const char* name;
        VideoAdClient* client;
        bool shown;
    } rows[] = {{"this build's client", &unavailable, false}, {"the test client", &test, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setVideoAdClient(row.client);
        MainLayer* menu = open();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getVideoAdButton()->isVisible(), row.shown);
        const int crystals = UserData::getInstance()->getCrystal();
        showVideoAd();
        step(10);
        EXPECT_EQ(UserData::getInstance()->getCrystal(), crystals);
        show(Scene::create());
        messages.clear();
    }
}

TEST_F(MainMenuCallbacksTest, TheOnlineRewardClaimsWhenReadyAndSaysSoWhenNothingIs) {
    int ready = 0;
    int claims = 0;
    MenuStandIns& hooks = menuStandIns();
    hooks.onlineRewardReadyCount = [&] { return ready; };
    hooks.claimOnlineReward = [&] {
        ++claims;
        ready = ready > 0 ? ready - 1 : 0;
    };
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->initActivityInfo(0);
    GameButton* button = menu->getOnlineRewardButton();
    ASSERT_NE(button, nullptr);
    step(2);
    Node* point = button->getChildByName("redpoint");
    ASSERT_NE(point, nullptr);
    auto* number = dynamic_cast<ui::Text*>(point->getChildByName("textnum"));
    ASSERT_NE(number, nullptr);

    const struct Row {
        int ready;
        bool message;
        bool pointAfter;
        const char* numberAfter;
    } rows[] = {{0, true, false, "0"}, {2, false, true, "1"}, {1, false, false, "0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ready);
        ready = row.ready;
        messages.clear();
        const int claimsBefore = claims;
        tapNode(button);
        EXPECT_EQ(claims, claimsBefore + 1) << "the claim runs either way";
        EXPECT_EQ(messages, row.message ? std::vector<std::string>{text("online_reward_end")}
                                        : std::vector<std::string>{});
        EXPECT_EQ(point->isVisible(), row.pointAfter);
        EXPECT_EQ(number->getString(), row.numberAfter);
    }
    // In the menu's pages the button does nothing.
    tapTab(menu, 0);
    ready = 3;
    tapNode(button);
    EXPECT_EQ(claims, 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainMenuCallbacksTest, APageTurnOnEitherViewMovesTheOneSetOfMarks) {
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    const auto litMark = [&] {
        int lit = -1, count = 0;
        SpriteFrame* on = SpriteFrameCache::getInstance()->getSpriteFrameByName("mainui_pagemark_1.png");
        for (int i = 0; i < 5; ++i) {
            auto* mark = findLayoutChild<Sprite>(menu->getPageMarkNode(), tessel::joinText("mark_", i));
            if (mark && mark->getSpriteFrame() == on) {
                lit = i;
                ++count;
            }
        }
        return count == 1 ? lit : -1;
    };
    EXPECT_EQ(litMark(), 0);
    for (qxui::QxPageView* view : {menu->getWeaponPageView(), menu->getSkillPageView()}) {
        for (const int page : {3, 1}) {
            SCOPED_TRACE(std::to_string(page));
            view->scrollToPage(page);
            step(30);
            EXPECT_EQ(litMark(), page);
        }
    }
    // A jump without the turning event leaves the marks.
    menu->getWeaponPageView()->setCurPageIndex(4);
    step(2);
    EXPECT_EQ(litMark(), 1);
}

TEST_F(MainMenuCallbacksTest, TheTabSwitchAndTheSlidesRunTheirDelayedCallsOnTime) {
    Node* overlay = Node::create();
    overlay->retain();
    bool overlayShown = true;
    std::vector<Vec2> tips;
    MenuStandIns& hooks = menuStandIns();
    hooks.guideOverlay = [&] { return overlayShown ? overlay : nullptr; };
    hooks.guideStepEnd = [] {};
    hooks.showGuideTip = [&](int mode, const Vec2& at) {
        EXPECT_EQ(mode, 1);
        tips.push_back(at);
    };
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    Node* world = menu->getWordMap();
    ASSERT_NE(world, nullptr);
    qxui::QxMenuItemSprite* openItem = menu->getTabItem(0);

    // Tab 0 with the tutorial on screen: half a second later it points at the weapon tab, and the menu
    // bar, the tab bar and the maps change over when the slide of 0.4 s has run.
    tapNode(openItem);
    waitSeconds(0.3f);
    EXPECT_TRUE(tips.empty());
    EXPECT_TRUE(openItem->getParent()->isVisible());
    EXPECT_TRUE(world->isVisible());
    waitSeconds(0.25f);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], menu->getTabItem(2)->convertToWorldSpace(Vec2(48, 38)));
    EXPECT_FALSE(openItem->getParent()->isVisible());
    EXPECT_TRUE(static_cast<Menu*>(menu->getTabItem(1)->getParent())->isEnabled());
    EXPECT_FALSE(world->isVisible());

    // Weapons at page 3, then the characters: 0.4 s later both views are on page 0, marks reset.
    tapTab(menu, 2);
    menu->getWeaponPageView()->scrollToPage(3);
    menu->getSkillPageView()->setCurPageIndex(2);
    step(30);
    tapNode(menu->getTabItem(1));
    waitSeconds(0.3f);
    EXPECT_EQ(menu->getWeaponPageView()->getCurPageIndex(), 3);
    waitSeconds(0.15f);
    EXPECT_EQ(menu->getWeaponPageView()->getCurPageIndex(), 0);
    EXPECT_EQ(menu->getSkillPageView()->getCurPageIndex(), 0);
    SpriteFrame* on = SpriteFrameCache::getInstance()->getSpriteFrameByName("mainui_pagemark_1.png");
    EXPECT_EQ(findLayoutChild<Sprite>(menu->getPageMarkNode(), "mark_0")->getSpriteFrame(), on);
    step(10);

    // Back to the map: 0.5 s later the tab bar hides and the open-menu bar takes taps again.
    tapNode(menu->getTabItem(5));
    ASSERT_EQ(menu->getCurTab(), 5);
    EXPECT_TRUE(world->isVisible());
    waitSeconds(0.4f);
    EXPECT_TRUE(menu->getTabItem(1)->getParent()->isVisible());
    waitSeconds(0.15f);
    EXPECT_FALSE(menu->getTabItem(1)->getParent()->isVisible());
    EXPECT_TRUE(static_cast<Menu*>(openItem->getParent())->isEnabled());

    // The tutorial gone within the half second: no pointing.
    tips.clear();
    tapNode(openItem);
    overlayShown = false;
    waitSeconds(0.6f);
    EXPECT_TRUE(tips.empty());
    // A menu removed while a call waits drops it and lets go of the node it held.
    overlayShown = true;
    tapTab(menu, 5);
    Node* weaponTab = menu->getTabItem(2);
    weaponTab->retain();
    tapNode(openItem);
    show(Scene::create());
    step(40);
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(weaponTab->getReferenceCount(), 1u) << "only this test holds the tab item";
    weaponTab->release();

    // After a story on the map its bars and the world map come back 1.5 s later.
    MainLayer* again = open();
    ASSERT_NE(again, nullptr);
    again->hideMenuForStory();
    again->leaveStory(true);
    waitSeconds(1.4f);
    EXPECT_FALSE(again->getWordMap()->isVisible());
    waitSeconds(0.15f);
    EXPECT_TRUE(again->getWordMap()->isVisible());
    EXPECT_TRUE(again->getTabItem(0)->getParent()->isVisible());
    overlay->release();
}

TEST_F(MainMenuCallbacksTest, TheShowcaseTellsTheBagOnEachTakeAndLinesUpExactlyThreeRuns) {
    int bagChanges = 0;
    MainLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->bagChangedCallback = [&] { ++bagChanges; };
    BagMgr* bag = BagMgr::getInstance();
    const int weapon = 523;
    const int skill = 12;
    bag->addItem(weapon);
    bag->addItem(skill);
    bag->collectNewItems();
    const int owner = SkillEquipMgr::getInstance()->getSkillRole(skill);
    ItemInfo weaponInfo, skillInfo;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(weapon, weaponInfo));
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(skill, skillInfo));

    menu->showNewGetItem();
    Node* showcase = menu->getChildByName("new_item_showcase");
    ASSERT_NE(showcase, nullptr);
    EXPECT_EQ(bagChanges, 1);
    auto* line = dynamic_cast<ui::RichText*>(showcase->getChildByName("line"));
    auto* title = dynamic_cast<ui::Text*>(showcase->getChildByName("title"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(title, nullptr);
    const auto runs = [&] {
        std::vector<std::string> texts;
        for (ui::RichElement* element : line->getElements()) {
            auto* run = static_cast<ui::RichElementText*>(element);
            EXPECT_EQ(run->getTag(), 0);
            EXPECT_EQ(run->getOpacity(), 255);
            EXPECT_FLOAT_EQ(run->getFontSize(), 24.0f);
            texts.push_back(run->getText());
        }
        return texts;
    };
    // The item first taken comes first, whichever of the two it is.
    const bool skillFirst = title->getString() == text("getnewskilltitle");
    const auto expectItem = [&](bool isSkill) {
        SCOPED_TRACE(isSkill ? "the skill" : "the weapon");
        const std::string character =
            ResMgr::getInstance()->text(tessel::joinText("player_", isSkill ? owner : (weapon - 500) / 10));
        EXPECT_EQ(title->getString(), text(isSkill ? "getnewskilltitle" : "getnewwtitle"));
        // The runs keep a space between them: "Hap has found a new weapon: Steel Sword".
        EXPECT_EQ(runs(), (std::vector<std::string>{
                              character, tessel::joinText(" ", text(isSkill ? "getnewskill" : "getneww")),
                              tessel::joinText(" ", isSkill ? skillInfo.name : weaponInfo.name)}));
        ASSERT_EQ(line->getElements().size(), 3u);
        EXPECT_EQ(line->getElements().at(0)->getColor(), ColorRGB(145, 80, 39));
        EXPECT_EQ(line->getElements().at(1)->getColor(), ColorRGB(0, 0, 0));
        EXPECT_EQ(line->getElements().at(2)->getColor(), ColorRGB(145, 80, 39));
    };
    expectItem(skillFirst);

    tap(320, 300); // the second item
    step();
    EXPECT_EQ(bagChanges, 2);
    EXPECT_EQ(menu->getChildByName("new_item_showcase"), showcase);
    expectItem(!skillFirst);
    tap(320, 300); // none left: closed, and the bag was not changed by this tap
    step();
    EXPECT_EQ(menu->getChildByName("new_item_showcase"), nullptr);
    EXPECT_EQ(bagChanges, 2);
}
