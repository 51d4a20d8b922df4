#include "app/ScenesWiring.h"

#include <string>

#include "fight/FightHooks.h"
#include "mainmenu/MainMenuHooks.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/NewWorldStoneDrop.h"
#include "scenes/PauseLayer.h"

void wireScenes() {
    MainMenuHooks& menu = MainMenuHooks::get();
    menu.createPauseLayer = []() -> tessel::Node* { return PauseLayer::create(); };
    // The side menus' screens: the endless mode here, any other by whatever was wired before.
    menu.createScreen = [other = menu.createScreen](const std::string& screen) -> tessel::Node* {
        if (screen == "EndlessMainLayer") {
            return EndlessMainLayer::create();
        }
        return other ? other(screen) : nullptr;
    };
    menu.refreshEndless = [] {
        if (EndlessMainLayer* endless = EndlessMainLayer::getInstance()) {
            endless->refreshOwnInfo();
            endless->refreshTable();
        }
    };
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
