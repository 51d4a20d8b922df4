/*
 * Holds the one shared hook table, built on first use.
 */
#include "scenes/MapHooks.h"

MapHooks& MapHooks::get() {
    static MapHooks s_hooks;
    return s_hooks;
}
