// The maps in the running game on the real bundle, headless: from the launch through the start and
// loading scenes to the main menu, whose world map shows; a tap on the party's stage opens its dialog,
// whose OK slides the level screen up; the settle state's result, once closed, brings the world map back
// with the stage cleared in the store. The pause screen's leave and the endless start reach the maps.
#include <gtest/gtest.h>

#include <array>

#include "2d/Scene.h"
#include "activities/DailyRewardLayer.h"
#include "app/AppDelegate.h"
#include "base/Director.h"
#include "data/UserData.h"
#include "level/GameLayer.h"
#include "level/RoundHooks.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/PauseLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

class MapsWiringTest : public ScreenTest {
protected:
    /// Launches, taps the start scene and waits for the main menu the loading scene opens.
    MainLayer* launchToMenu(AppDelegate& app) {
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        step();
        tap(400, 500);
        EXPECT_TRUE(stepUntil([] { return MainLayer::getInstance() != nullptr; }, 6000));
        MainLayer* menu = MainLayer::getInstance();
        step(60);
        // A first launch offers the day's sign-in reward over the menu: take it and close its pop-up.
        if (auto* daily = menu ? firstChildOf<DailyRewardLayer>(menu) : nullptr) {
            const Vec2 dayAt = worldPosition(findLayoutNode(daily->layout(), "main_bg/bt_item_0"));
            tap(dayAt.x, dayAt.y);
            step();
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
    static Node* stageDialog(MainLayer* menu) {
        for (Node* child : menu->getChildren()) {
            if (child->getChildByName("numcost")) {
                return child;
            }
        }
        return nullptr;
    }
    void press(Node* button) {
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
        step();
    }
};

TEST_F(MapsWiringTest, TheMainMenuShowsTheWorldMapAndAStageDialogOpensTheLevelScreenUntilTheResultCloses) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app);
    ASSERT_NE(menu, nullptr);
    auto* world = dynamic_cast<WordMap*>(menu->getWordMap());
    auto* battle = dynamic_cast<GameMap*>(menu->getGameMap());
    ASSERT_NE(world, nullptr);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(world, WordMap::getInstance());
    EXPECT_TRUE(world->isVisible());
    EXPECT_EQ(world->getLocalZOrder(), 0);
    EXPECT_EQ(battle->getLocalZOrder(), 1);
    auto* level = dynamic_cast<GameLayer*>(battle->getLevelScreen());
    ASSERT_NE(level, nullptr);
    const float restY = level->getPositionY();
    EXPECT_LT(restY, 0.0f) << "the level screen waits below the screen";

    // The party stands on stage 0: a tap on it offers the fight, whose OK enters it.
    press(world->pointAt(world->getCurPosId()));
    Node* dialog = stageDialog(menu);
    ASSERT_NE(dialog, nullptr);
    press(dialog->getChildByName("btn_ok"));
    EXPECT_EQ(stageDialog(menu), nullptr);
    ASSERT_TRUE(battle->isInFight());
    step(40);
    EXPECT_FLOAT_EQ(level->getPositionY(), 0.0f) << "slid up into view";
    EXPECT_FALSE(world->isVisible()) << "the main menu hid the world map";
    EXPECT_FALSE(world->isTouchEnabled());
    EXPECT_FALSE(menu->getPauseButton()->isEnabled());
    ASSERT_NE(level->getTitleNode(), nullptr);
    EXPECT_FALSE(level->getTitleNode()->isVisible()) << "the stage title waits a second";
    step(90);
    EXPECT_TRUE(menu->getPauseButton()->isEnabled()) << "back after two seconds";
    EXPECT_TRUE(level->getTitleNode()->isVisible()) << "the stage title and its wave bar show";

    // The settle state hands over the result; once the experience is out, a tap closes it.
    const std::array<float, 4> shares{0.25f, 0.25f, 0.25f, 0.25f};
    ASSERT_TRUE(RoundHookSet::hooks().showResult);
    RoundHookSet::hooks().showResult(true, 40, 0, shares);
    EXPECT_FALSE(menu->getPauseButton()->isVisible());
    EXPECT_FALSE(level->getBottomLayer() && level->getBottomLayer()->isVisible());
    ASSERT_TRUE(stepUntil([&] { return battle->getResultState() == 1; }, 900));
    tap(320, 480);
    step();
    EXPECT_EQ(battle->getResultNode(), nullptr);
    EXPECT_FALSE(battle->isInFight());
    EXPECT_FALSE(level->getTitleNode()->isVisible());
    EXPECT_TRUE(menu->getPauseButton()->isVisible());
    step(140);
    EXPECT_FLOAT_EQ(level->getPositionY(), restY) << "slid back down";
    EXPECT_TRUE(world->isVisible());
    EXPECT_TRUE(world->isTouchEnabled());
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().isPassBoss[0], 1);
}

TEST_F(MapsWiringTest, ThePauseScreensLeaveEndsTheFightAndTheEndlessStartEntersOne) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app);
    ASSERT_NE(menu, nullptr);
    GameMap* battle = GameMap::getInstance();
    ASSERT_NE(battle, nullptr);
    battle->enterFight();
    step(130);
    ASSERT_TRUE(MainMenuHooks::get().isFightRunning && MainMenuHooks::get().isFightRunning());
    press(menu->getPauseButton());
    auto* pause = firstChildOf<PauseLayer>(menu);
    ASSERT_NE(pause, nullptr);
    press(pause->leaveButton());
    EXPECT_FALSE(battle->isInFight());
    step(140);
    EXPECT_TRUE(WordMap::getInstance()->isTouchEnabled());

    // The endless screen's start enters a run on the battle map in mode 1.
    UserData::getInstance()->current().endlessGuided = 1;
    UserData::getInstance()->current().endlessCount = 0;
    EndlessMainLayer* endless = EndlessMainLayer::create();
    ASSERT_NE(endless, nullptr);
    menu->addChildWithZ(endless, 9);
    step(30);
    press(findLayoutNode(endless->layout(), "main_bg/bt_goin"));
    EXPECT_TRUE(battle->isInFight());
    EXPECT_EQ(battle->getFightMode(), 1);
    EXPECT_EQ(EndlessMainLayer::getInstance(), nullptr) << "the screen closes once the run starts";
}

} // namespace
