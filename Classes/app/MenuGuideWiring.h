// Fills the main menu's tutorial entries with the menu tutorial's overlay, which the menu, the box
// screen, the weapon page and the upgrade dialog all reach through them.
#pragma once

void wireMenuGuide();
