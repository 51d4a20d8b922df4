// The end of the fight: the result goes to the analytics, the save data and the world map's result screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/StateMachine.h"

class RoundDriver;

class SettleState : public State<RoundDriver> {
public:
    static SettleState* instance();

    void enter(RoundDriver* round) override;

    /// "stage_%d" with the stage id; in hard mode (2) "stage_%d_%d" with 2 and the stage id; in a
    /// dungeon (3) "stage_%d_%d" with 3 and the dungeon's id.
    static std::string levelName(int mode, int stageId, int dungeonId);
    /// Each colour's crushed count over their sum; a quarter each when nothing was crushed.
    static std::array<float, 4> colourShares(const int32_t* crushedCounts);

private:
    SettleState() = default;
};
