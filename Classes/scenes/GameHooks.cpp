/*
 * Holds the single hook table, built on the first get call.
 */
#include "scenes/GameHooks.h"

GameHooks& GameHooks::get() {
    static GameHooks s_hooks;
    return s_hooks;
}

bool GameHooks::hasMainMenu() {
    const GameHooks& hooks = get();
    return hooks.mainMenuExists && hooks.mainMenuExists();
}
