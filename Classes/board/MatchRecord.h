// One match of the board: what the crush, the upgrade and the party's attacks read of it.
#pragma once

#include <cstdint>

/// What made a match: the value of MatchRecord::kind.
enum MatchKind : int32_t {
    kRunOfThree = 0,    ///< a run of 3
    kLongRun = 1,       ///< four or more cells without a straight five
    kStraightFive = 2,  ///< holds a straight five or more
    kAnyColourSwap = 3, ///< the any-colour piece swapped with a matchable icon
    /// a run holding a locked icon, or the any-colour piece swapped with a locked icon
    kLockedMatch = 4,
};

struct MatchRecord {
    bool containsSwappedCell;   ///< one of the swapped cells joined the match (it is then the pivot)
    bool blocksRuns;            ///< no other run may pass through the match's cells
    int32_t kind;               ///< a MatchKind
    int32_t length;             ///< cells that belong to the match now (a later match may steal some)
    int32_t element;            ///< the colour 0..3; 4 for two any-colour pieces swapped together
    int32_t levelCounts[3];     ///< member icons of level 0, 1 and 2
    int32_t pivotRow, pivotCol; ///< where an upgrade lands
};
