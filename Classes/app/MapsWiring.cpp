#include "app/MapsWiring.h"

#include "data/UserData.h"
#include "fight/FightHooks.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "level/GameLayer.h"
#include "level/RoundHooks.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/MapHooks.h"
#include "scenes/NewWorldInfo.h"
#include "scenes/PauseLayer.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"

namespace {

void withMenu(void (*call)(MainLayer&)) {
    if (MainLayer* menu = MainLayer::getInstance()) {
        call(*menu);
    }
}

void wireMenuToMaps() {
    MainMenuHooks& menu = MainMenuHooks::get();
    menu.createWordMap = []() -> tessel::Node* { return WordMap::create(); };
    menu.createGameMap = [](int mapId) -> tessel::Node* { return GameMap::create(mapId); };
    menu.mapIdOfPosition = [](int position) {
        const WordMap* world = WordMap::getInstance();
        return world ? world->getMapIdOfPos(position) : 0;
    };
    menu.setWordMapTouch = [](bool enabled) {
        if (WordMap* world = WordMap::getInstance()) {
            world->setTouchEnabled(enabled);
        }
    };
    menu.setMapsPaused = [](bool paused) {
        WordMap* world = WordMap::getInstance();
        GameMap* battle = GameMap::getInstance();
        if (paused) {
            if (world) {
                world->pauseMap();
            }
            if (battle) {
                battle->pauseMap();
            }
        } else {
            if (world) {
                world->resumeMap();
            }
            if (battle) {
                battle->resumeMap();
            }
        }
    };
    menu.isFightRunning = [] {
        const GameMap* battle = GameMap::getInstance();
        return battle && battle->isInFight();
    };
    // Back on the map tab the party is rebuilt from the roster.
    menu.resetTeam = [] {
        if (Player* party = Player::getInstance()) {
            party->resetTeam();
        }
    };
    menu.selectFurthestBossStage = [] {
        if (WordMap* world = WordMap::getInstance()) {
            world->guideToBossStage();
        }
    };
}

void wireMapsToMenu() {
    MapHooks& maps = MapHooks::get();
    maps.mainMenuNode = []() -> tessel::Node* { return MainLayer::getInstance(); };
    maps.hideMenusForWalk = [](float seconds) {
        if (MainLayer* menu = MainLayer::getInstance()) {
            menu->slideMenusAway(seconds);
        }
    };
    maps.showMenusAfterWalk = [](float seconds) {
        if (MainLayer* menu = MainLayer::getInstance()) {
            menu->slideMenusBack(seconds);
        }
    };
    maps.playPartyWalk = [](bool walking) {
        if (Player* party = Player::getInstance()) {
            walking ? party->allWalk() : party->allStand();
        }
    };
    maps.createNewWorldInfo = []() -> tessel::Node* { return NewWorldInfo::create(); };
    maps.updateTopInfo = [] { withMenu([](MainLayer& menu) { menu.updateTopInfo(); }); };
    maps.hideMainUi = [] { withMenu([](MainLayer& menu) { menu.hideMenuForStory(); }); };
    maps.showWorldMap = [] {
        if (WordMap* world = WordMap::getInstance()) {
            world->setVisible(true);
        }
    };
    maps.setPauseButtonEnabled = [](bool enabled) {
        MainLayer* menu = MainLayer::getInstance();
        if (tessel::ui::Button* pause = menu ? menu->getPauseButton() : nullptr) {
            pause->setEnabled(enabled);
        }
    };
    maps.setPauseButtonVisible = [](bool visible) {
        MainLayer* menu = MainLayer::getInstance();
        if (tessel::ui::Button* pause = menu ? menu->getPauseButton() : nullptr) {
            pause->setVisible(visible);
        }
    };
    maps.showSideButtons = [](bool shown) {
        if (MainLayer* menu = MainLayer::getInstance()) {
            shown ? menu->showSideMenus() : menu->hideSideMenus();
        }
    };
    maps.showTopBar = [](bool shown) {
        MainLayer* menu = MainLayer::getInstance();
        if (tessel::Node* bar = menu ? menu->getTopBar() : nullptr) {
            bar->setVisible(shown);
        }
    };
    maps.leaveStory = [](bool skipBossHint) {
        if (MainLayer* menu = MainLayer::getInstance()) {
            menu->leaveStory(skipBossHint);
        }
    };
}

void wireMapsToLevel() {
    MapHooks& maps = MapHooks::get();
    maps.createLevelScreen = []() -> tessel::Node* { return GameLayer::create(); };
    maps.showBottomBar = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->setBottomLayerVisible(true);
        }
    };
    maps.hideBottomBar = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->setBottomLayerVisible(false);
        }
    };
    // The level screen hands out the experience with its level-up panels and saves; without one the
    // characters of the party's slots get it in the save data alone.
    maps.addTeamExp = [](const std::array<int, 4>& exp) {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->addTeamExp(exp[0], exp[1], exp[2], exp[3]);
            return;
        }
        Player* party = Player::getInstance();
        UserData* save = UserData::getInstance();
        for (int slot = 0; slot < 4; ++slot) {
            if (Role* role = party ? party->getRole(slot) : nullptr) {
                save->addPlayerExp(role->getRoleId(), exp[size_t(slot)]);
            }
        }
        save->saveAll(true);
    };
    maps.hideExpAdd = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->hideExpAdd();
        }
    };
    maps.removeExpPanels = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->removeExpPanels();
        }
    };
    // The fight-information node is the stage title with its wave bar, top right over the field.
    maps.showFightInfo = [](bool shown) {
        if (GameLayer* level = GameLayer::getInstance(); level && level->getTitleNode()) {
            level->getTitleNode()->setVisible(shown);
        }
    };
    // The dungeon's mission row shows a second into a dungeon fight and goes with the return to the map.
    maps.showDungeonInfo = [](bool shown) {
        if (GameLayer* level = GameLayer::getInstance(); level && level->getTargetNode()) {
            level->getTargetNode()->setVisible(shown);
        }
    };
    maps.restoreTeamStats = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->restoreTeamStats();
        }
    };
    maps.moveRolesOut = [] {
        if (FightLayer* field = FightLayer::getInstance()) {
            field->moveRoleToOutSidePos(0);
        }
    };
}

// What the fight and the round ask of the maps: the dungeon being fought, the box of the place taken,
// boss stages, whether a fight shows, and the dungeon's mission icons.
void wireFightToMaps() {
    FightHooks& fight = FightHookSet::hooks();
    fight.dungeonIndex = [] {
        const GameMap* battle = GameMap::getInstance();
        return battle ? battle->getDungeonId() : 0;
    };
    fight.markPlaceBoxTaken = [] {
        if (WordMap* world = WordMap::getInstance()) {
            world->updateBoxMonsterMark(world->getCurPosId());
        }
    };
    fight.isBossStage = [](int stageId) {
        const WordMap* world = WordMap::getInstance();
        return world && world->isBossStage(stageId);
    };
    RoundHooks& round = RoundHookSet::hooks();
    round.mapInFight = [] {
        const GameMap* battle = GameMap::getInstance();
        return battle && battle->isInFight();
    };
    round.missionItem = [](int kind) -> tessel::Node* { return DungeonMissionNode::create(kind); };
    round.showMissionProgress = [](tessel::Node* item, int done, int goal) {
        if (auto* mission = dynamic_cast<DungeonMissionNode*>(item)) {
            mission->setProgress(done, goal);
        }
    };
}

} // namespace

void wireMaps() {
    wireMenuToMaps();
    wireMapsToMenu();
    wireMapsToLevel();
    wireFightToMaps();
    // The pause screen's leave ends the fight and slides the maps back; the endless screen starts a run.
    PauseLayer::setLeaveFight([] {
        if (GameMap* battle = GameMap::getInstance()) {
            battle->quitFight();
        }
    });
    EndlessMainLayer::setStartEndlessRun([] {
        GameMap* battle = GameMap::getInstance();
        if (!battle || battle->isInFight()) {
            return false;
        }
        battle->enterEndlessFight();
        return true;
    });
    // The battle map's background runs with the party to the next group of monsters.
    FightHookSet::hooks().startScroll = [](float distance, float seconds) {
        if (GameMap* battle = GameMap::getInstance()) {
            battle->startScroll(seconds, distance);
        }
    };
    RoundHooks& round = RoundHookSet::hooks();
    round.showResult = [](bool won, int exp, int extra, const std::array<float, 4>& shares) {
        if (GameMap* battle = GameMap::getInstance()) {
            battle->showResult(won, exp, extra, shares.data());
        }
    };
    round.mainMenu = []() -> tessel::Node* { return MainLayer::getInstance(); };
    round.dungeonId = [] {
        const GameMap* battle = GameMap::getInstance();
        return battle ? battle->getDungeonId() : 0;
    };
}
