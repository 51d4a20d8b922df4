// The board tutorial's fixed script: which trigger starts and ends each step and what the step shows.
#pragma once

#include <cstdint>
#include <vector>

namespace guide {

enum ActionType : int32_t {
    kDialogBox = 0,     // a: the dialog number
    kRoleBubble = 1,    // a: the dialog number, b: the team slot
    kMonsterBubble = 2, // a: the dialog number
    kForceCell = 3,     // a: the element type, (b + 1, c): the cell
    kSwapArrow = 4,     // a: 0 horizontal, 1 vertical, (b + 1, c): the cell
    kSpotlight = 5,     // a: placement mode, (b, c): the cell of mode 2, scale, (x, y)
};

/// Placement modes of the spotlight.
enum SpotMode : int32_t { kSpotBase = 0, kSpotTop = 1, kSpotCell = 2 };

/// The triggers: 0 the previous step's end or a tap on the dialog strip, 1 the wait for a swap or a
/// matching swap, 2 the monsters' turn beginning or ending.
enum Trigger : int { kTapOrNext = 0, kSwap = 1, kMonsterTurn = 2 };

struct ActionRecord {
    int32_t type;
    int32_t a, b, c;
    float scale, x, y;
};

struct StepRecord {
    int startTrigger;
    int endTrigger;
    std::vector<const ActionRecord*> actions;
};

/// The 31 steps, in order; their actions point into a table that lives for the process.
std::vector<StepRecord> buildScript();

} // namespace guide
