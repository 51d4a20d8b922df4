// A swap a player could make: the first two neighbouring movable icons, row by row from the bottom
// left, whose exchange makes a match on the board as it stands. Shared by the tests that play whole
// fights by touch.
#pragma once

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
