// The kind of fight the party enters: the battle map chooses it, the level screen, the fight field and
// the result screen read it (a stored, logged and hooked number, so the values stay as they are).
#pragma once

enum FightMode : int {
    kStageMode = 0,   ///< a place of the world map
    kEndlessMode = 1, ///< the endless floors
    kHardMode = 2,    ///< a cleared boss place fought again
    kDungeonMode = 3, ///< a dungeon's task
};
