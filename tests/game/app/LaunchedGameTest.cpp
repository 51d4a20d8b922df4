/*
 * Drives the launched game up to its main menu through simulated touches, so a test starts where a
 * player would. The launch helper steps frames and polls for the menu instead of assuming how long
 * loading takes, then hands the menu to the caller, whose later taps can go through the same
 * frame-stepping helpers.
 */
#include "app/LaunchedGameTest.h"

#include "activities/DailyRewardLayer.h"
#include "app/AppDelegate.h"
#include "mainmenu/MainLayer.h"
#include "rewards/PopRewardLayer.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

MainLayer* LaunchedGameTest::launchToMenu(AppDelegate& app, const std::function<void()>& beforeStart) {
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    step();
    if (beforeStart) {
        beforeStart();
    }
    tap(400, 500);
    EXPECT_TRUE(stepUntil([] { return MainLayer::getInstance() != nullptr; }, 6000));
    MainLayer* menu = MainLayer::getInstance();
    step(60);
    // A first launch offers the day's sign-in reward over the menu: take it and close its pop-up.
    if (auto* daily = menu ? firstChildOf<DailyRewardLayer>(menu) : nullptr) {
        const Vec2 dayAt = worldPosition(findLayoutNode(daily->layout(), "main_bg/bt_item_0"));
        tap(dayAt.x, dayAt.y);
        step();
        // The tap sits inside the polled condition, so it repeats until the pop-up is gone.
        EXPECT_TRUE(stepUntil(
            [&] {
                tap(320, 480);
                return firstChildOf<PopRewardLayer>(menu) == nullptr;
            },
            120));
    }
    step(2);
    return menu;
}

// A null button fails the test but returns only from here; the caller's next lines still run.
void LaunchedGameTest::press(Node* button) {
    ASSERT_NE(button, nullptr);
    const Vec2 at = worldPosition(button);
    tap(at.x, at.y);
    step();
}

Node* LaunchedGameTest::stageDialog(MainLayer* menu) {
    for (Node* child : menu->getChildren()) {
        if (child->getChildByName("numcost")) {
            return child;
        }
    }
    return nullptr;
}
