// The maps in the running game on the real bundle, headless: from the launch through the start and
// loading scenes to the main menu, whose world map shows; a tap on the party's stage opens its dialog,
// whose OK slides the level screen up; the settle state's result, once closed, brings the world map back
// with the stage cleared in the store. The pause screen's leave and the endless start reach the maps.
#include <gtest/gtest.h>

#include <array>

#include "2d/Scene.h"
#include "app/AppDelegate.h"
#include "app/LaunchedGameTest.h"
#include "base/Director.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "level/GameLayer.h"
#include "level/RoundHooks.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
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

class MapsWiringTest : public LaunchedGameTest {
protected:
    static Node* stageDialog(MainLayer* menu) {
        for (Node* child : menu->getChildren()) {
            if (child->getChildByName("numcost")) {
                return child;
            }
        }
        return nullptr;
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
    const auto experiencePanels = [level] {
        int panels = 0;
        for (Node* child : level->getChildren()) {
            panels += child->getChildByName("expnum") ? 1 : 0;
        }
        return panels;
    };
    EXPECT_EQ(experiencePanels(), 4);
    tap(320, 480);
    step();
    EXPECT_EQ(battle->getResultNode(), nullptr);
    EXPECT_EQ(experiencePanels(), 0) << "the experience panels go with the result, not over the map";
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

// When the party walks on to the next group of monsters, the battle map's background runs with it.
TEST_F(MapsWiringTest, TheFightsWalkToTheNextGroupScrollsTheBattleMapsBackground) {
    AppDelegate app;
    ASSERT_NE(launchToMenu(app), nullptr);
    GameMap* battle = GameMap::getInstance();
    ASSERT_NE(battle, nullptr);
    battle->enterFight();
    step(130);
    // The pieces of the layer that moves fastest.
    const auto& layers = battle->getMapLayers();
    const auto& speeds = battle->getLayerSpeeds();
    size_t fastest = 0;
    for (size_t i = 1; i < layers.size() && i < speeds.size(); ++i) {
        fastest = speeds[i] > speeds[fastest] ? i : fastest;
    }
    ASSERT_LT(fastest, layers.size());
    ASSERT_GT(speeds[fastest], 0.0f);
    ASSERT_FALSE(layers.at(fastest)->getChildren().empty());
    Node* piece = layers.at(fastest)->getChildren().at(0);
    // The entry's own scroll ends first.
    float last = piece->getPositionX();
    ASSERT_TRUE(stepUntil(
        [&] {
            const float now = piece->getPositionX();
            const bool still = now == last;
            last = now;
            return still;
        },
        600));
    const float before = piece->getPositionX();
    FightLayer* field = FightLayer::getInstance();
    ASSERT_NE(field, nullptr);
    field->moveRoleToNextPos();
    step(60);
    // Leftwards, and a piece that runs off the left edge wraps round to the right.
    EXPECT_NE(piece->getPositionX(), before) << "the background scrolls as the party walks on";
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
