// Fills the hooks through which the main menu and the world map reach the bag page, the shops and the
// furnace.
#pragma once

void wireBagAndShops();
