// The maps in the running game on the real bundle, headless: from the launch through the start and
// loading scenes to the main menu, whose world map shows; a tap on the party's stage opens its dialog,
// whose OK slides the level screen up; the settle state's result, once closed, brings the world map back
// with the stage cleared in the store. The pause screen's leave and the endless start reach the maps.
#include <gtest/gtest.h>

#include <array>

#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "app/AppDelegate.h"
#include "app/LaunchedGameTest.h"
#include "app/SceneListeners.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "board/CrushLayer.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "fight/FightSceneListener.h"
#include "fight/Monster.h"
#include "level/GameLayer.h"
#include "level/RoundSceneListener.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "net/NetDataMgr.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/PauseLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

class LaunchedMapsTest : public LaunchedGameTest {};

TEST_F(LaunchedMapsTest, TheMainMenuShowsTheWorldMapAndAStageDialogOpensTheLevelScreenUntilTheResultCloses) {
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
    ASSERT_NE(CrushLayer::getInstance(), nullptr) << "the fight made its board";
    EXPECT_EQ(CrushLayer::getInstance()->getParent(), level);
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
    ASSERT_NE(dynamic_cast<SceneListeners*>(&RoundSceneListener::current()), nullptr);
    RoundSceneListener::current().showResult(true, 40, 0, shares);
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
TEST_F(LaunchedMapsTest, TheFightsWalkToTheNextGroupScrollsTheBattleMapsBackground) {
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

TEST_F(LaunchedMapsTest, ThePauseScreensLeaveEndsTheFightAndTheEndlessStartEntersOne) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app);
    ASSERT_NE(menu, nullptr);
    GameMap* battle = GameMap::getInstance();
    ASSERT_NE(battle, nullptr);
    battle->enterFight();
    step(130);
    ASSERT_TRUE(battle->isInFight());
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

// A dungeon entered by the player's touches shows its missions on the level screen, one icon each,
// whose counters follow the fight's progress, until the player leaves the fight.
TEST_F(LaunchedMapsTest, ADungeonEnteredFromItsScreenShowsItsMissionsAndCountsThem) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app, [] { UserData::getInstance()->current().isPassBoss[5] = 1; });
    ASSERT_NE(menu, nullptr);
    // The third button of the left column opens the dungeons; one of them is open on any weekday.
    ASSERT_GE(menu->getSideMenuLeft()->getChildrenCount(), 3u);
    press(menu->getSideMenuLeft()->getChildren().at(2));
    auto* dungeons = firstChildOf<DungeonLayer>(menu);
    ASSERT_NE(dungeons, nullptr);
    step(30); // it slides in
    const int weekday = NetDataMgr::getInstance()->getServerWeekday();
    int open = 0;
    while (open < DungeonSchedule::kDungeons && !DungeonSchedule::isOpen(open, weekday)) {
        ++open;
    }
    ASSERT_LT(open, DungeonSchedule::kDungeons) << weekday;
    press(findLayoutNode(dungeons->layout(), tessel::joinText("node_", open, "/btn_go")));
    GameMap* battle = GameMap::getInstance();
    ASSERT_TRUE(battle->isInFight());
    ASSERT_EQ(battle->getFightMode(), 3);
    ASSERT_EQ(battle->getDungeonId(), open);
    GameLayer* level = GameLayer::getInstance();
    FightLayer* field = FightLayer::getInstance();
    ASSERT_TRUE(stepUntil([&] { return !level->getTargetIcons().empty(); }, 600));
    ASSERT_TRUE(level->getTargetNode()->isVisible());
    for (Node* icon : level->getTargetIcons()) {
        auto* mission = dynamic_cast<DungeonMissionNode*>(icon);
        ASSERT_NE(mission, nullptr);
        SCOPED_TRACE(mission->kind());
        const int goal = field->getMissionGoal(mission->kind());
        ASSERT_GT(goal, 0);
        EXPECT_EQ(mission->counter()->getString(), tessel::joinText("0/", goal));
        field->addMissionProgress(mission->kind(), 1);
        EXPECT_EQ(mission->counter()->getString(), tessel::joinText("1/", goal));
    }
    // Leaving the fight takes the mission row away with it.
    step(130);
    press(menu->getPauseButton());
    auto* pause = firstChildOf<PauseLayer>(menu);
    ASSERT_NE(pause, nullptr);
    press(pause->leaveButton());
    EXPECT_FALSE(battle->isInFight());
    EXPECT_FALSE(level->getTargetNode()->isVisible());
}

// The fight asks the maps whether its stage is a boss stage (the reborn offers), which dungeon it is,
// and, when the box monster of the party's place falls, takes the box off the world map.
TEST_F(LaunchedMapsTest, TheFightLearnsBossStagesAndTheDungeonAndTakesThePlacesBoxOffTheMap) {
    constexpr int kBoxStage = 7;
    AppDelegate app;
    MainLayer* menu = launchToMenu(app, [] {
        SaveRecord& save = UserData::getInstance()->current();
        for (int pos = 0; pos <= kBoxStage; ++pos) {
            save.isPassBoss[pos] = 1;
        }
        save.maxPos = kBoxStage + 1;
        save.playerPos = kBoxStage;
        save.boxGetIdx[kBoxStage] = 0;
    });
    ASSERT_NE(menu, nullptr);
    WordMap* world = WordMap::getInstance();
    ASSERT_EQ(world->getCurPosId(), kBoxStage);
    FightSceneListener& scene = FightSceneListener::current();
    ASSERT_NE(dynamic_cast<SceneListeners*>(&scene), nullptr);
    EXPECT_TRUE(scene.isBossStage(10));
    EXPECT_TRUE(scene.isBossStage(19));
    EXPECT_FALSE(scene.isBossStage(kBoxStage));
    const auto boxMark = [world] { return world->getLayout()->getChildByName("boxget_7"); };
    ASSERT_NE(boxMark(), nullptr) << "a cleared place whose box monster still waits shows its box";
    UserData::getInstance()->current().boxGetIdx[kBoxStage] = 1;
    scene.markPlaceBoxTaken();
    EXPECT_EQ(boxMark(), nullptr);
    GameMap::getInstance()->enterDungeon(2);
    EXPECT_EQ(scene.dungeonIndex(), 2);
}

// An endless run's box monster pauses the fight for its box; the box pop-up's close resumes it.
TEST_F(LaunchedMapsTest, TheBoxOfAnEndlessRunResumesTheFightWhenItsPopUpCloses) {
    AppDelegate app;
    ASSERT_NE(launchToMenu(app), nullptr);
    GameMap::getInstance()->enterEndlessFight();
    step(130);
    GameLayer* level = GameLayer::getInstance();
    ASSERT_NE(level->getTitleNode(), nullptr);
    Node* probe = Node::create();
    level->getTitleNode()->addChild(probe);
    probe->runAction(MoveBy::create(10.0f, Vec2(600.0f, 0.0f)));
    level->pauseGame();
    Monster::showBoxPopup(0, 0, 4);
    Node* menu = MainLayer::getInstance();
    ASSERT_NE(firstChildOf<PopRewardLayer>(menu), nullptr);
    step(30);
    EXPECT_FLOAT_EQ(probe->getPositionX(), 0.0f) << "the fight waits for the box";
    ASSERT_TRUE(stepUntil(
        [&] {
            tap(320, 480);
            step(30);
            return firstChildOf<PopRewardLayer>(menu) == nullptr;
        },
        40));
    step(30);
    EXPECT_GT(probe->getPositionX(), 0.0f) << "the fight goes on";
}

} // namespace
