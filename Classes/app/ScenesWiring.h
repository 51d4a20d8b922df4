// Fills the hooks through which the main menu and the fight reach the screens of scenes/ (the pause
// screen, the colour-stone drops).
#pragma once

void wireScenes();
