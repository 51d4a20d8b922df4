// What the tests that play whole fights by touch read off the board: a swap a player could make (the
// first two neighbouring movable icons, row by row from the bottom left, whose exchange makes a match on
// the board as it stands) and the colours' shares of what was crushed.
#pragma once

#include <array>

#include "board/BoardCell.h"
#include "board/BoardSnapshot.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/MatchFinder.h"

/// False when the board offers no move.
inline bool findMatchingSwap(const CrushLayer& board, BoardCell* outA, BoardCell* outB) {
    int32_t types[board::kCells];
    bool movable[board::kCells];
    for (int index = 0; index < board::kCells; ++index) {
        const EleIcon* icon = board.getEleIcon(index / board::kColumns, index % board::kColumns);
        types[index] = icon ? icon->getType() : board::kEmptyCell;
        movable[index] = icon && CrushLayer::isEleMovable(icon);
    }
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            for (const BoardCell& other : {BoardCell{row, col + 1}, BoardCell{row + 1, col}}) {
                if (other.row < board::kRows && other.col < board::kColumns &&
                    movable[board::cellIndex(row, col)] && movable[board::cellIndex(other.row, other.col)] &&
                    canSwapTypes(types, row, col, other.row, other.col)) {
                    *outA = {row, col};
                    *outB = other;
                    return true;
                }
            }
        }
    }
    return false;
}

/// The four colours' crushed counts over their sum (all 0 before anything was crushed, or with no board).
inline std::array<float, 4> crushedShares(const CrushLayer* board) {
    std::array<float, 4> shares{};
    const int32_t* counts = board ? board->getCrushedCounts() : nullptr;
    float sum = 0.0f;
    for (int c = 0; counts && c < 4; ++c) {
        sum += float(counts[c]);
    }
    for (int c = 0; counts && c < 4 && sum > 0.0f; ++c) {
        shares[size_t(c)] = float(counts[c]) / sum;
    }
    return shares;
}
