// A plain copy of the board (types, locked flags, the match tables) on which the match finder and the
// generator work without touching icons. Geometry: 7 rows by 8 columns, cell index row * 8 + col, row 0
// at the bottom, column 0 on the left.
#pragma once

#include <cstdint>

#include "board/MatchRecord.h"

namespace board {
inline constexpr int kRows = 7;
inline constexpr int kColumns = 8;
inline constexpr int kCells = kRows * kColumns;
/// Records of one search: enough for a board cut entirely into matches of three plus an any-colour swap.
inline constexpr int kMaxMatches = 19;

/// Element types below 0 in a type table.
inline constexpr int32_t kEmptyCell = -2;
inline constexpr int32_t kToGenerate = -1;
/// 0..3 are the four colours; 4 the any-colour piece; 5..15 the special elements.
inline constexpr int32_t kColourCount = 4;
inline constexpr int32_t kAnyColour = 4;
inline constexpr int32_t kTutorialSlate = 14;

inline constexpr int cellIndex(int row, int col) {
    return row * kColumns + col;
}
inline constexpr bool isOnBoard(int row, int col) {
    return row >= 0 && row < kRows && col >= 0 && col < kColumns;
}
inline constexpr bool isColour(int32_t type) {
    return type >= 0 && type < kColourCount;
}
} // namespace board

struct BoardSnapshot {
    int32_t matchCount;
    /// The swapped cells, (-1, -1) when none; a match that holds one of them takes it as its pivot.
    int32_t firstRow, firstCol;
    int32_t secondRow, secondCol;
    bool visited[board::kCells];
    int32_t types[board::kCells];
    int32_t locked[board::kCells];      ///< 1 when the icon cannot take part in an ordinary run
    int32_t matchOfCell[board::kCells]; ///< owning record, -1 none (-2 on the board: a collectible)
    MatchRecord matches[board::kMaxMatches];
};

/// Zeroes the snapshot, sets both swapped cells to (-1, -1) and every match-of-cell entry to -1.
void clearBoardSnapshot(BoardSnapshot& snapshot);
/// Copies the types and the locked flags of `from` into `to`; nothing else.
void copyBoardSnapshot(const BoardSnapshot& from, BoardSnapshot& to);
