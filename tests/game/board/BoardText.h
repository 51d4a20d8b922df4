// Boards written as text for the board tests: seven lines of eight characters, the top row (row 6)
// first. '0'..'3' a colour, 'a'..'d' that colour locked (frozen), '*' the any-colour piece, '.' an
// empty cell, 'x' a filler no other cell equals (a special of its own type), 's' a stone (type 8).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/BoardSnapshot.h"

namespace board_text {

inline void parse(const char* const (&lines)[board::kRows], int32_t* types, int32_t* locked) {
    for (int line = 0; line < board::kRows; ++line) {
        const std::string text = lines[line];
        EXPECT_EQ(text.size(), size_t(board::kColumns)) << "line " << line;
        const int row = board::kRows - 1 - line;
        for (int col = 0; col < board::kColumns; ++col) {
            const int index = board::cellIndex(row, col);
            const char ch = col < int(text.size()) ? text[size_t(col)] : 'x';
            locked[index] = 0;
            if (ch >= '0' && ch <= '3') {
                types[index] = ch - '0';
            } else if (ch >= 'a' && ch <= 'd') {
                types[index] = ch - 'a';
                locked[index] = 1;
            } else if (ch == '*') {
                types[index] = board::kAnyColour;
            } else if (ch == '.') {
                types[index] = board::kEmptyCell;
            } else if (ch == 's') {
                types[index] = 8;
            } else {
                types[index] = 100 + index;
            }
        }
    }
}

/// A cleared snapshot holding the board.
inline BoardSnapshot snapshot(const char* const (&lines)[board::kRows]) {
    BoardSnapshot s;
    clearBoardSnapshot(s);
    parse(lines, s.types, s.locked);
    return s;
}

} // namespace board_text
