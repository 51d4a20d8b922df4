// What the fight needs of the level around it, handed to the fight field as a value: the level screen
// sets it on its field whenever it changes.
#pragma once

#include "fight/FightMode.h"

struct FightLevel {
    int mode = kStageMode;     ///< a FightMode
    int stageId = 0;           ///< the world-map place in modes 0 and 2, -1 endless, -2 dungeon
    int expRate = 1;           ///< the kill experience multiplier (1 unless an item raised it)
    bool bonusMonster = false; ///< the stage's box monster is still to be found (the field decides it)
};
