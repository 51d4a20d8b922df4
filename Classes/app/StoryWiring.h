// Fills the hooks through which the stories and the fight flow reach the battle map, the world map and
// the main screen, and those through which the maps and the main menu reach the story manager, the
// level screen and the story information screen.
#pragma once

void wireStories();
