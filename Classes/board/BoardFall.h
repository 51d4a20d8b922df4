// How the board's holes fill, on plain tables: the fall map and the passes of a fall, shared by the
// refill plan and the fall itself so that both move the same icons the same way.
#pragma once

#include <cstdint>

#include "board/BoardSnapshot.h"

namespace board {

/// Fall map values: filled from straight above (and the top row takes new icons).
inline constexpr int32_t kFallOpen = 0;
/// Shadowed: the cell above stays put; filled straight or by a diagonal slide.
inline constexpr int32_t kFallShadowed = 1;
/// Shadowed, and both upper diagonal neighbours too.
inline constexpr int32_t kFallDeepShadow = 2;
/// Holds an icon that cannot fall.
inline constexpr int32_t kFallFixed = 3;

/// Move modes of a pass: straight down, from the upper left, from the upper right.
inline constexpr int kFallStraight = 0;
inline constexpr int kFallFromUpperLeft = 1;
inline constexpr int kFallFromUpperRight = 2;

/// The fall map from one flag per cell (1 when the cell is empty or its icon can fall), top down.
void computeFallMap(const uint8_t* canFall, int32_t* map);

/// One pass, bottom row up and each row left to right, over a board that answers isEmpty (cell),
/// move (from, to, mode) and enter (column) for a new icon into the top cell of the column. True when
/// it moved or entered something.
template <class Board> bool runFallPass(const int32_t* map, Board& b) {
    bool changed = false;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int cell = cellIndex(row, col);
            if (!b.isEmpty(cell)) {
                continue;
            }
            const int m = map[cell];
            const int up = cell + kColumns;
            if (m == kFallShadowed || m == kFallDeepShadow) {
                if (row == kRows - 1) {
                    continue;
                }
                if (map[up] != kFallFixed && !b.isEmpty(up)) {
                    b.move(up, cell, kFallStraight);
                } else if (col >= 1 && !b.isEmpty(cell - 1) && !b.isEmpty(up - 1) &&
                           map[up - 1] != kFallFixed) {
                    b.move(up - 1, cell, kFallFromUpperLeft);
                } else if (col <= kColumns - 2 && !b.isEmpty(cell + 1) && !b.isEmpty(up + 1) &&
                           map[up + 1] != kFallFixed) {
                    b.move(up + 1, cell, kFallFromUpperRight);
                } else {
                    continue;
                }
                changed = true;
            } else if (m == kFallOpen) {
                if (row == kRows - 1) {
                    b.enter(col);
                    changed = true;
                } else if (!b.isEmpty(up)) {
                    b.move(up, cell, kFallStraight);
                    changed = true;
                }
            }
        }
    }
    return changed;
}

/// The refill plan: sources[cell] is the (row, col) of what ends in the cell once every pass has run,
/// (-1, -1) for a cell that stays empty, and (7 + k, col) for the k-th new icon entering column col.
/// canFall as for computeFallMap; on entry sources hold (row, col) for occupied cells and (-1, -1) for
/// empty ones.
void planFall(const uint8_t* canFall, int32_t (*sources)[2]);

} // namespace board
