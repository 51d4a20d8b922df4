/*
 * Passes the calls of the fight, the rounds and the stories on to the battle map, the world map,
 * the stone drops and the guide. One object serves as all three listeners: listen registers it and
 * the destructor takes it out again. The targets are looked up on each call because they may not
 * exist; commands then do nothing and queries give a neutral answer such as false, 0 or the stage
 * mode.
 */
#include "app/SceneListeners.h"

#include "fight/FightMode.h"
#include "guide/GuideLayer.h"
#include "scenes/DungeonLayer.h"
#include "scenes/GameMap.h"
#include "scenes/NewWorldStoneDrop.h"
#include "scenes/WordMap.h"

// Each registration is checked by itself, so a listener set after this one stays in place. Without
// the removal the registration would point to a destroyed object.
SceneListeners::~SceneListeners() {
    if (&FightSceneListener::current() == this) {
        FightSceneListener::set(nullptr);
    }
    if (&RoundSceneListener::current() == this) {
        RoundSceneListener::set(nullptr);
    }
    if (&StorySceneListener::current() == this) {
        StorySceneListener::set(nullptr);
    }
}

void SceneListeners::listen() {
    FightSceneListener::set(this);
    RoundSceneListener::set(this);
    StorySceneListener::set(this);
}

// --- The fight ---------------------------------------------------------------------------------------

void SceneListeners::startScroll(float dx, float seconds) {
    if (GameMap* battle = GameMap::getInstance()) {
        // The map takes the duration first, the reverse of this method's order.
        battle->startScroll(seconds, dx);
    }
}

// False without a map, which matches runStoryPart doing nothing then.
bool SceneListeners::hasStory(int part) {
    const GameMap* battle = GameMap::getInstance();
    return battle && battle->hasStory(part);
}

void SceneListeners::runStoryPart(int part) {
    if (GameMap* battle = GameMap::getInstance()) {
        battle->runStoryPart(part);
    }
}

int SceneListeners::dungeonIndex() {
    const GameMap* battle = GameMap::getInstance();
    return battle ? battle->getDungeonId() : 0;
}

void SceneListeners::markPlaceBoxTaken() {
    if (WordMap* world = WordMap::getInstance()) {
        // The place is the world map's current one, so this has to run before the player's
        // position changes.
        world->updateBoxMonsterMark(world->getCurPosId());
    }
}

bool SceneListeners::isBossStage(int stageId) {
    const WordMap* world = WordMap::getInstance();
    return world && world->isBossStage(stageId);
}

void SceneListeners::tryStoneDrop(int event) {
    if (NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance()) {
        drops->tryDrop(event, false);
    }
}

void SceneListeners::showWaitingStones() {
    if (NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance()) {
        drops->showReward();
    }
}

// --- A round -----------------------------------------------------------------------------------------

void SceneListeners::showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) {
    if (GameMap* battle = GameMap::getInstance()) {
        // Passes a bare pointer to the caller's four floats, valid only while that array lives.
        battle->showResult(won, exp, extra, shares.data());
    }
}

// The exact opposite of isInFight, so it is true when there is no battle map.
bool SceneListeners::outOfFight() {
    return !SceneListeners::isInFight();
}

tessel::Node* SceneListeners::missionItem(int kind) {
    return DungeonMissionNode::create(kind);
}

// Expects an item made by missionItem; null or another kind of node is ignored.
void SceneListeners::showMissionProgress(tessel::Node* item, int done, int goal) {
    if (auto* mission = dynamic_cast<DungeonMissionNode*>(item)) {
        mission->setProgress(done, goal);
    }
}

// --- A story -----------------------------------------------------------------------------------------

void SceneListeners::storyEnd(int kind) {
    if (GameMap* battle = GameMap::getInstance()) {
        battle->storyEnd(kind);
    }
}

void SceneListeners::showSkipButton(bool shown) {
    GameMap* battle = GameMap::getInstance();
    // Covers both a missing map and a map without a skip node.
    if (tessel::Node* skip = battle ? battle->getSkipNode() : nullptr) {
        skip->setVisible(shown);
    }
}

bool SceneListeners::isInFight() {
    const GameMap* battle = GameMap::getInstance();
    return battle && battle->isInFight();
}

// Without a map the fight counts as an ordinary stage.
int SceneListeners::fightMode() {
    const GameMap* battle = GameMap::getInstance();
    return battle ? battle->getFightMode() : kStageMode;
}

// 0 stands for no world map, so callers cannot tell it from a place numbered 0.
int SceneListeners::currentPosition() {
    const WordMap* world = WordMap::getInstance();
    return world ? world->getCurPosId() : 0;
}

void SceneListeners::clearStoryMarks() {
    if (WordMap* world = WordMap::getInstance()) {
        world->clearStoryMark();
    }
}

void SceneListeners::placeStoryMark(int pos) {
    if (WordMap* world = WordMap::getInstance()) {
        world->placeStoryMark(pos);
    }
}

void SceneListeners::showEnterStoryDialog(int story, int pos) {
    if (WordMap* world = WordMap::getInstance()) {
        world->showEnterStoryDiglog(story, pos);
    }
}

// Makes a new overlay on each call, and the caller has to add it to the scene.
tessel::Node* SceneListeners::createGuideOverlay() {
    return GuideLayer::create();
}
