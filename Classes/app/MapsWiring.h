// Fills the hooks through which the pause screen leaves a fight and the endless screen starts a run on
// the battle map.
#pragma once

void wireMaps();
