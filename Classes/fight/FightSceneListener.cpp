/*
 * Gives the fight something to call when no scene listens: the base class bodies note the call in
 * the shared slot and return false or 0 where a value is due. current() and set() work on that
 * same slot, so a call through current() reaches whichever listener was set last.
 */
#include "fight/FightSceneListener.h"

#include "ground/ListenerSlot.h"

namespace {

// Built on the first call, so it is ready however early a listener is set.
ListenerSlot<FightSceneListener>& slot() {
    static ListenerSlot<FightSceneListener> slot("fight");
    return slot;
}

} // namespace

FightSceneListener& FightSceneListener::current() {
    return slot().current();
}

FightSceneListener* FightSceneListener::set(FightSceneListener* listener) {
    return slot().set(listener);
}

void FightSceneListener::startScroll(float, float) {
    slot().noteUnheard("startScroll");
}

bool FightSceneListener::hasStory(int) {
    slot().noteUnheard("hasStory");
    return false;
}

void FightSceneListener::runStoryPart(int) {
    slot().noteUnheard("runStoryPart");
}

int FightSceneListener::dungeonIndex() {
    slot().noteUnheard("dungeonIndex");
    return 0;
}

void FightSceneListener::markPlaceBoxTaken() {
    slot().noteUnheard("markPlaceBoxTaken");
}

bool FightSceneListener::isBossStage(int) {
    slot().noteUnheard("isBossStage");
    return false;
}

void FightSceneListener::tryStoneDrop(int) {
    slot().noteUnheard("tryStoneDrop");
}

void FightSceneListener::showWaitingStones() {
    slot().noteUnheard("showWaitingStones");
}
