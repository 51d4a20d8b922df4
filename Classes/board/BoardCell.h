// A cell of the board as one (row, col) pair; a row of -1 means none.
#pragma once

#include <cstdint>

struct BoardCell {
    int32_t row = -1;
    int32_t col = -1;

    bool isSet() const { return row != -1; }
    bool operator==(const BoardCell&) const = default;
    /// Orthogonal neighbours: the same row and columns one apart, or the same column and rows one apart.
    bool isAdjacentTo(const BoardCell& other) const {
        const int32_t dr = row > other.row ? row - other.row : other.row - row;
        const int32_t dc = col > other.col ? col - other.col : other.col - col;
        return dr + dc == 1;
    }
};
