/*
 * Connects the stories and the fight to the battle map and the world map by filling two sets of
 * hooks. Each hook looks its screen up when it is called, not when it is wired, so wiring can
 * happen before a screen exists and stays valid when one is replaced. Without the screen, actions
 * do nothing and questions answer false or 0.
 */
#include "app/StoryWiring.h"

#include <string>

#include "fight/FightHooks.h"
#include "guide/GuideLayer.h"
#include "level/StoryHooks.h"
#include "level/StoryMgr.h"
#include "scenes/GameMap.h"
#include "scenes/WordMap.h"

namespace {

// Runs the action on the world map alive at this moment, or skips it; the pointer is not kept past
// the call.
template <class F> void withWorld(F action) {
    if (WordMap* world = WordMap::getInstance()) {
        action(world);
    }
}

void wireStoryHooks() {
    StoryHooks& story = StoryHookSet::hooks();
    story.createGuideOverlay = []() -> tessel::Node* { return GuideLayer::create(); };
    story.storyEnd = [](int kind) {
        if (GameMap* map = GameMap::getInstance()) {
            map->storyEnd(kind);
        }
    };
    story.showSkipButton = [](bool shown) {
        GameMap* map = GameMap::getInstance();
        // Both the map and its skip node may be absent, so each is checked before the visibility
        // changes.
        if (tessel::Node* skip = map ? map->getSkipNode() : nullptr) {
            skip->setVisible(shown);
        }
    };
    story.isInFight = [] { return GameMap::getInstance() && GameMap::getInstance()->isInFight(); };
    story.fightMode = [] { return GameMap::getInstance() ? GameMap::getInstance()->getFightMode() : 0; };
    story.currentPosition = [] { return WordMap::getInstance() ? WordMap::getInstance()->getCurPosId() : 0; };
    story.clearStoryMarks = [] { withWorld([](WordMap* world) { world->clearStoryMark(); }); };
    story.placeStoryMark = [](int pos) { withWorld([pos](WordMap* world) { world->placeStoryMark(pos); }); };
    story.showEnterStoryDialog = [](int index, int pos) {
        withWorld([index, pos](WordMap* world) { world->showEnterStoryDiglog(index, pos); });
    };
}

void wireFightAndRoundHooks() {
    FightHooks& fight = FightHookSet::hooks();
    fight.hasStory = [](int part) {
        return GameMap::getInstance() && GameMap::getInstance()->hasStory(part);
    };
    fight.runStoryPart = [](int part) {
        if (GameMap* map = GameMap::getInstance()) {
            map->runStoryPart(part);
        }
    };
}

} // namespace

void wireStories() {
    wireStoryHooks();
    wireFightAndRoundHooks();
}
