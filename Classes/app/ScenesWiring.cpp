#include "app/ScenesWiring.h"

#include "fight/FightHooks.h"
#include "scenes/NewWorldStoneDrop.h"

void wireScenes() {
    FightHooks& fight = FightHookSet::hooks();
    // The endless floors roll their stones and show the waiting ones at every floor.
    fight.tryStoneDrop = [](int event) {
        if (NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance()) {
            drops->tryDrop(event, false);
        }
    };
    fight.showWaitingStones = [] {
        if (NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance()) {
            drops->showReward();
        }
    };
}
