#include "app/LevelWiring.h"

#include "level/GameLayer.h"
#include "mainmenu/MainMenuHooks.h"

void wireLevel() {
    MainMenuHooks& menu = MainMenuHooks::get();
    // The menu coming back and the bag page changing the equipped slots rebuild the item row.
    menu.updateItemButtons = [] {
        if (GameLayer* level = GameLayer::getInstance()) {
            level->updateItemButtons();
        }
    };
}
