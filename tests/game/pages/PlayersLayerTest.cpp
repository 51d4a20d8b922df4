// The character page on the real bundle: its cards at rest, the list giving way to the details (and at
// once, from the bag), the way back with one character's card first, and the menu's tabs driving it.
#include "pages/PlayersLayer.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "app/MainMenuWiring.h"
#include "data/ParamMgr.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/ScrollView.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;

class PlayersLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        MainMenuHooks::get() = MainMenuHooks{};
    }
    void TearDown() override {
        ScreenTest::TearDown();
        MainMenuHooks::get() = MainMenuHooks{};
    }
    PlayersLayer* open() {
        Scene* scene = Scene::create();
        PlayersLayer* page = PlayersLayer::create();
        EXPECT_NE(page, nullptr);
        scene->addChild(page);
        show(scene);
        return page;
    }
    void seconds(float s) { step(int(s * 60.0f) + 2); }
};

TEST_F(PlayersLayerTest, TheListGivesWayToTheDetailsAndComesBackWithTheChosenCardFirst) {
    PlayersLayer* page = open();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < PlayersLayer::kCharacters; ++i) {
        EXPECT_EQ(page->getEntry(i)->getPosition(), PlayersLayer::kListPositions[i]) << i;
        EXPECT_EQ(page->getEntryBox(i)->getPosition(), PlayersLayer::kBoxStart) << i;
    }
    EXPECT_FALSE(page->getDetails()->isVisible());

    page->showChangeToOtherLayer(0.4f);
    EXPECT_FALSE(page->getList()->isTouchEnabled());
    seconds(0.5f);
    // Entries 1..4 moved by four times their offset from entry 0, from where they were.
    const Vec2 p0 = PlayersLayer::kListPositions[0];
    const Vec2 p3 = PlayersLayer::kListPositions[3];
    EXPECT_EQ(page->getEntry(3)->getPosition(), p3 + (p3 - p0) * 4.0f);
    EXPECT_FALSE(page->getEntry(3)->isVisible());
    EXPECT_FALSE(page->getEntry(0)->isVisible());
    EXPECT_EQ(page->getEntryBox(0)->getPosition(), PlayersLayer::kBoxStart + Vec2(300, 185));
    EXPECT_TRUE(page->getDetails()->isVisible());

    page->showChangeBackTo(0.4f, 2);
    // At the start the chosen card sits 100 above its place, the others four times as far from it.
    EXPECT_EQ(page->getEntry(2)->getPosition(), PlayersLayer::kListPositions[2] + Vec2(0, 100));
    EXPECT_EQ(page->getEntryBox(2)->getPosition(), PlayersLayer::kBoxRaised);
    seconds(0.5f);
    for (int i = 0; i < PlayersLayer::kCharacters; ++i) {
        EXPECT_EQ(page->getEntry(i)->getPosition(), PlayersLayer::kListPositions[i]) << i;
        EXPECT_TRUE(page->getEntry(i)->isVisible()) << i;
    }
    EXPECT_EQ(page->getEntryBox(2)->getPosition(), PlayersLayer::kBoxRaised + Vec2(-300, -185));
    EXPECT_EQ(page->getEntryBox(0)->getPosition(), PlayersLayer::kBoxResting);
    EXPECT_FALSE(page->getDetails()->isVisible());
    EXPECT_TRUE(page->getList()->isTouchEnabled());

    // From the bag the change ends at once.
    page->showChangeToOtherLayer(0);
    EXPECT_TRUE(page->getDetails()->isVisible());
    EXPECT_FALSE(page->getEntry(1)->isVisible());
}

TEST_F(PlayersLayerTest, TheMenuTabsDriveTheCharacterPage) {
    wireMainMenu();
    show(MainLayer::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    PlayersLayer* page = firstChildOf<PlayersLayer>(menu->getPageContainer());
    ASSERT_NE(page, nullptr);
    menu->selectTab(0);
    seconds(0.6f);
    EXPECT_TRUE(page->getEntry(4)->isVisible());
    menu->selectTab(2);
    seconds(0.6f);
    EXPECT_TRUE(page->getDetails()->isVisible());
    EXPECT_FALSE(page->getEntry(4)->isVisible());
    menu->getWeaponPageView()->setCurPageIndex(3);
    menu->selectTab(1);
    seconds(0.6f);
    EXPECT_FALSE(page->getDetails()->isVisible());
    EXPECT_EQ(page->getEntryBox(3)->getPosition(), PlayersLayer::kBoxRaised + Vec2(-300, -185));
}
