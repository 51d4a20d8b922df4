// The menu tutorials in the launched game on the real bundle, headless, played by the touches they ask
// for: the box tutorial from the box button through a box slot, its start and its opening; the weapon
// tutorial from the open-menu item through the weapon tab, a weapon, its upgrade, the skill and bag
// tabs and back to the map; their flags read back from the store. A player who upgraded a weapon by
// himself never sees the weapon tutorial, and a new day's sign-in reward waits until no tutorial shows.
#include <gtest/gtest.h>

#include <functional>

#include "activities/DailyRewardLayer.h"
#include "app/AppDelegate.h"
#include "app/LaunchedGameTest.h"
#include "app/MessageBoxLayer.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "guide/GameGuideLayer.h"
#include "mainmenu/MainLayer.h"
#include "pages/EquipLayer.h"
#include "rewards/PopRewardLayer.h"
#include "storage/QxLocalStorage.h"
#include "store/BoxLayer.h"
#include "ui/Layout.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;

namespace {

class LaunchedMenuGuideTest : public LaunchedGameTest {
protected:
    static GameGuideLayer* guide() { return GameGuideLayer::getInstance(); }

    /// Launches to the menu and waits for the server's time of day, which the box button needs.
    MainLayer* launch(AppDelegate& app) {
        MainLayer* menu = launchToMenu(app);
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(stepUntil([&] { return menu && menu->isOnlineTimeReady(); }, 600));
        return menu;
    }
    /// What winning stage 0 leaves (the next stage open, a box dropped into the first slot), then the
    /// return to the menu the battle map makes once the result has closed.
    static void winFirstStageAndReturn(MainLayer* menu) {
        UserData* data = UserData::getInstance();
        data->setMaxPos(1);
        ASSERT_TRUE(data->addBoxLayerType(0, 0));
        menu->showSideMenus();
    }
    /// Waits for the overlay's next tip (the timed ones take half a second) in the mode.
    void waitForTip(int mode) {
        ASSERT_TRUE(
            stepUntil([&] { return guide() && guide()->isActive() && guide()->getTipMode() == mode; }, 120))
            << "no tip in mode " << mode << " at step " << (guide() ? guide()->getStep() : -1);
    }
    /// A finger on the ring where the player sees it.
    void tapRing() {
        waitForTip(1);
        ASSERT_TRUE(guide()->getRing() && guide()->getRing()->isVisible());
        const Vec2 at = worldPosition(guide()->getRing());
        tap(at.x, at.y);
        step();
    }
    /// A step that shows only its dialog ends on a tap anywhere.
    void tapDialog() {
        waitForTip(0);
        tap(320, 700);
        step();
        // The tab taps that follow wait for the menu's half a second of protection.
        step(12);
    }
    /// Closes the message box on screen by its button.
    void closeMessageBox() {
        MessageBoxLayer* box = MessageBoxQueue::get().current();
        ASSERT_NE(box, nullptr);
        const Vec2 at =
            box->convertToWorldSpace(Vec2(box->getButtonRect().getMidX(), box->getButtonRect().getMidY()));
        tap(at.x, at.y);
        step();
        EXPECT_EQ(MessageBoxQueue::get().current(), nullptr);
    }
    /// Taps the reward pop-ups of the parent away.
    void tapPopupsAway(Node* parent) {
        EXPECT_TRUE(stepUntil(
            [&] {
                if (!firstChildOf<PopRewardLayer>(parent)) {
                    return true;
                }
                tap(320, 480);
                return false;
            },
            600));
    }
    static EquipLayer* firstWeaponPage(MainLayer* menu) {
        return firstChildOf<EquipLayer>(menu->getWeaponPageView()->getPages().at(0));
    }
    /// The world point of the first weapon slot of character 0's page.
    static Vec2 firstSlot(MainLayer* menu) {
        EquipLayer* page = firstWeaponPage(menu);
        return page ? page->getRoot()->convertToWorldSpace(page->getSlotPosition(0)) : Vec2::ZERO;
    }
    /// Reads the save back from the store.
    static SaveRecord reopened() {
        UserData::destroyInstance();
        qxLocalStorageFree();
        return UserData::getInstance()->current();
    }
};

TEST_F(LaunchedMenuGuideTest, BothTutorialsRunThroughTheRealMenuAndScreensByThePlayersTouches) {
    AppDelegate app;
    MainLayer* menu = launch(app);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(guide(), nullptr) << "nothing while no stage is won";
    // A win that drops no box starts nothing either: the box tutorial waits for a box to point at.
    UserData::getInstance()->setMaxPos(1);
    menu->showSideMenus();
    EXPECT_EQ(guide(), nullptr);
    step(100);
    winFirstStageAndReturn(menu);

    // The box tutorial: its dialog and the ring on the box button.
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->getParent(), menu);
    EXPECT_EQ(guide()->getLocalZOrder(), 999);
    EXPECT_EQ(guide()->getKind(), 0);
    EXPECT_NE(guide()->getChildByTag(GameGuideLayer::kDialogTag), nullptr);
    step(100); // the side menus come back
    // Anything but the ring is held: the open-menu item does not open the menu.
    press(menu->getTabItem(0));
    EXPECT_EQ(menu->getCurTab(), -1);
    tapRing();
    auto* boxes = firstChildOf<BoxLayer>(menu);
    ASSERT_NE(boxes, nullptr) << "the box button opened the box screen";
    EXPECT_EQ(guide()->getStep(), 1);
    step(20);  // the box screen's slide
    tapRing(); // the box in slot 0
    ASSERT_NE(boxes->infoLayer(), nullptr);
    EXPECT_EQ(guide()->getStep(), 2);
    tapRing(); // start
    EXPECT_EQ(guide()->getStep(), 3);
    EXPECT_NE(guide()->getChildByTag(GameGuideLayer::kDialogTag), nullptr);
    tapRing(); // open now
    EXPECT_EQ(guide(), nullptr) << "the box tutorial is over";
    tapPopupsAway(boxes);
    EXPECT_EQ(UserData::getInstance()->current().boxLayerType[0], -1) << "the box was opened";

    // Leaving the box screen is a return to the menu: the weapon tutorial starts.
    press(findLayoutNode(boxes->root(), "Node_2/btn_exit"));
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->getKind(), 1);
    EXPECT_EQ(guide()->getLocalZOrder(), 999);
    tapRing(); // the open-menu item
    EXPECT_EQ(menu->getCurTab(), 1);
    // The showcase of new weapons and skills, if any, takes its taps on the ring too.
    EXPECT_TRUE(stepUntil(
        [&] {
            if (menu->getCurTab() == 2) {
                return true;
            }
            tapRing();
            step(31);
            return false;
        },
        20));
    EXPECT_EQ(guide()->getStep(), 2);
    tapDialog();
    EXPECT_EQ(guide()->getStep(), 3);
    EquipLayer* weapons = firstWeaponPage(menu);
    ASSERT_NE(weapons, nullptr);
    tapRing(); // the first weapon
    EXPECT_EQ(weapons->getSelectedSlot(), 0);
    EXPECT_EQ(guide()->getStep(), 4);
    const int goldBefore = UserData::getInstance()->getGold();
    tapRing(); // the upgrade node
    ASSERT_NE(weapons->getDialog(), nullptr) << "the upgrade dialog opened";
    EXPECT_EQ(guide()->getStep(), 5);
    tapRing(); // level up
    EXPECT_EQ(guide()->getStep(), 6);
    EXPECT_EQ(UserData::getInstance()->getGold(), goldBefore) << "the tutorial paid for its upgrade";
    EXPECT_EQ(UserData::getInstance()->current().weaponLv[0], 2);
    closeMessageBox();
    tapRing(); // close
    EXPECT_EQ(weapons->getDialog(), nullptr);
    EXPECT_EQ(guide()->getStep(), 7);
    step(31);
    tapRing(); // the skill tab
    EXPECT_EQ(menu->getCurTab(), 3);
    tapDialog();
    tapRing(); // the bag tab
    EXPECT_EQ(menu->getCurTab(), 4);
    tapDialog();
    EXPECT_EQ(guide()->getStep(), 11);
    EXPECT_NE(guide()->getChildByTag(GameGuideLayer::kDialogTag), nullptr);
    step(31);
    tapRing(); // back to the map
    EXPECT_EQ(menu->getCurTab(), 5);
    EXPECT_EQ(guide(), nullptr) << "the weapon tutorial is over";
    for (Node* child : menu->getChildren()) {
        EXPECT_EQ(dynamic_cast<GameGuideLayer*>(child), nullptr);
    }

    // The next return to the menu marks the weapon tutorial done; the game then goes to the background.
    step(60);
    press(menu->getBoxButton());
    ASSERT_NE(firstChildOf<BoxLayer>(menu), nullptr);
    step(20);
    press(findLayoutNode(firstChildOf<BoxLayer>(menu)->root(), "Node_2/btn_exit"));
    EXPECT_EQ(guide(), nullptr);
    app.applicationDidEnterBackground();
    const SaveRecord saved = reopened();
    app.applicationWillEnterForeground();
    EXPECT_EQ(saved.boxGuided, 1);
    EXPECT_EQ(saved.weaponGuided, 1);
    EXPECT_EQ(saved.weaponLv[0], 2);
}

TEST_F(LaunchedMenuGuideTest, APlayerWhoUpgradedAWeaponByHimselfNeverSeesTheWeaponTutorial) {
    AppDelegate app;
    MainLayer* menu = launch(app);
    ASSERT_NE(menu, nullptr);
    UserData* data = UserData::getInstance();
    // A box tutorial done before any stage was won: still nothing while no stage is won.
    data->current().boxGuided = 1;
    menu->showSideMenus();
    EXPECT_EQ(guide(), nullptr);
    step(100);

    // Before his first win the player upgrades the first weapon on his own.
    data->addGold(5000);
    press(menu->getTabItem(0));
    // The showcase of new weapons and skills, if any, takes a tap each.
    EXPECT_TRUE(stepUntil(
        [&] {
            if (menu->getCurTab() == 2) {
                return true;
            }
            step(31);
            press(menu->getTabItem(2));
            return false;
        },
        20));
    step(31);
    EquipLayer* weapons = firstWeaponPage(menu);
    ASSERT_NE(weapons, nullptr);
    const Vec2 slot = firstSlot(menu);
    tap(slot.x, slot.y);
    step();
    ASSERT_EQ(weapons->getSelectedSlot(), 0);
    press(weapons->getActionButton());
    ASSERT_NE(weapons->getDialog(), nullptr);
    press(findLayoutNode(weapons->getDialog(), "wuplayer/bt_lv_up"));
    closeMessageBox();
    ASSERT_EQ(data->current().weaponLv[0], 2);
    press(findLayoutNode(weapons->getDialog(), "wuplayer/bt_close"));
    step(31);
    press(menu->getTabItem(5));
    step(60);

    winFirstStageAndReturn(menu);
    ASSERT_EQ(guide(), nullptr) << "no weapon tutorial";
    EXPECT_EQ(data->current().weaponGuided, 1);
    app.applicationDidEnterBackground();
    EXPECT_EQ(reopened().weaponGuided, 1);
    app.applicationWillEnterForeground();
}

TEST_F(LaunchedMenuGuideTest, ANewDaysSignInRewardWaitsUntilNoTutorialShows) {
    AppDelegate app;
    MainLayer* menu = launch(app);
    ASSERT_NE(menu, nullptr);
    // This player upgraded a weapon before his first win: only the box tutorial is to come.
    UserData::getInstance()->current().achCount[5] = 1;
    winFirstStageAndReturn(menu);
    ASSERT_NE(guide(), nullptr);
    step(100);
    // The game comes back from the background on a new day while the box tutorial shows.
    const int32_t today = UserData::getInstance()->current().lastLogin;
    UserData::getInstance()->current().lastLogin = today - 1;
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    ASSERT_TRUE(stepUntil([&] { return UserData::getInstance()->current().lastLogin == today; }, 600));
    step(2);
    EXPECT_EQ(firstChildOf<DailyRewardLayer>(menu), nullptr) << "kept for later";

    // The box tutorial goes on as ever.
    tapRing();
    BoxLayer* boxes = firstChildOf<BoxLayer>(menu);
    ASSERT_NE(boxes, nullptr);
    step(20);
    tapRing();
    tapRing();
    tapRing();
    ASSERT_EQ(guide(), nullptr);
    tapPopupsAway(boxes);
    // Back on the menu with no tutorial to show, the day's reward opens.
    press(findLayoutNode(boxes->root(), "Node_2/btn_exit"));
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(UserData::getInstance()->current().weaponGuided, 1);
    EXPECT_NE(firstChildOf<DailyRewardLayer>(menu), nullptr);
}

} // namespace
