// Wires the level screen to the screens around it (the main menu, the bag page).
#pragma once

void wireLevel();
