// Wires the store's screens to the main menu: what its buttons open, and what the treasure-box screen
// asks of the menu's clock, countdowns and tutorial.
#pragma once

void wireStore();
