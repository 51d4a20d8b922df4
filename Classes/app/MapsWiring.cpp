#include "app/MapsWiring.h"

#include "fight/FightHooks.h"
#include "fight/Player.h"
#include "level/RoundHooks.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/PauseLayer.h"
#include "scenes/WordMap.h"

namespace {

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
    round.dungeonId = [] {
        const GameMap* battle = GameMap::getInstance();
        return battle ? battle->getDungeonId() : 0;
    };
}
