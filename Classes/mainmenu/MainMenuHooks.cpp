/*
 * Hands out one shared hook table, built on the first call.
 */
#include "mainmenu/MainMenuHooks.h"

MainMenuHooks& MainMenuHooks::get() {
    static MainMenuHooks hooks;
    return hooks;
}
