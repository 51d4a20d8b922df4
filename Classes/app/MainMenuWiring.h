// Fills the main menu's hooks with the screens that exist (the character page so far); the others stay
// empty and the menu does without them.
#pragma once

void wireMainMenu();
