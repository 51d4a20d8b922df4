// Fills the hooks through which the main menu, the pause and endless screens and the fight's settle
// state reach the two maps, and those through which the maps reach the main menu and the level screen.
// Hooks of screens that do not exist yet stay empty.
#pragma once

void wireMaps();
