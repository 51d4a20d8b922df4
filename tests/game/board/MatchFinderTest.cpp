// The run finder, the any-colour swap, the scores, the swap test and the search for a possible move,
// on boards written as text.
#include "board/MatchFinder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "board/BoardText.h"
#include "board/CrushLayer.h"

using namespace board;

namespace {

using Lines = const char* const[kRows];

struct Cell {
    int row, col;
};

// The cells a record owns, bottom-left first.
std::vector<std::pair<int, int>> cellsOf(const BoardSnapshot& s, int record) {
    std::vector<std::pair<int, int>> cells;
    // The cells lie row by row from the bottom, so with eight columns index 10 is (1, 2). Walking
    // them in order gives sorted pairs, which the tests compare with literal lists.
    for (int index = 0; index < kCells; ++index) {
        if (s.matchOfCell[index] == record) {
            cells.emplace_back(index / kColumns, index % kColumns);
        }
    }
    return cells;
}

// Each board holds exactly one match, so record 0 can be checked field by field. The kind does not
// follow from the cell count alone: the L and the T own 3 + 3 - 1 = 5 cells and are kind 1 with
// score 8, while five in line is kind 2 with score 14. A frozen icon in the run makes it kind 4.
TEST(MatchFinder, FindsEachKindWithItsLengthElementPivotAndScore) {
    struct Row {
        const char* name;
        Lines board;
        Cell first, second; // the swapped cells, (-1, -1) none
        int kind, length, element;
        // Without a swap the pivot is the right end of a row or the top of a column; the L has
        // both, and its row end (0, 2) wins over the column top (2, 0). A swapped cell inside the
        // match takes precedence, as (1, 4) does in the T. The frozen runs expect (0, 0) wherever
        // they lie.
        Cell pivot;
        int score;
    };
    const Row rows[] = {
        {"three in a row, pivot rightmost",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "x222xxxx", "xxxxxxxx"},
         {-1, -1},
         {-1, -1},
         0,
         3,
         2,
         {1, 3},
         2},
        {"three in a column, pivot highest",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxx1xx", "xxxxx1xx", "xxxxx1xx", "xxxxxxxx"},
         {-1, -1},
         {-1, -1},
         0,
         3,
         1,
         {3, 5},
         2},
        {"four in a row",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxx3333"},
         {-1, -1},
         {-1, -1},
         1,
         4,
         3,
         {0, 7},
         5},
        {"an L of 3 + 3 sharing its corner",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0xxxxxxx", "0xxxxxxx", "000xxxxx"},
         {-1, -1},
         {-1, -1},
         1,
         5,
         0,
         {0, 2},
         8},
        {"a T of 3 + 3, swapped cell the pivot",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxx111xx", "xxxx1xxx", "xxxx1xxx", "xxxxxxxx"},
         {1, 4},
         {1, 3},
         1,
         5,
         1,
         {1, 4},
         8},
        {"five in a row",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx22222x", "xxxxxxxx", "xxxxxxxx"},
         {-1, -1},
         {-1, -1},
         2,
         5,
         2,
         {2, 6},
         14},
        {"six in a column",
         {"3xxxxxxx", "3xxxxxxx", "3xxxxxxx", "3xxxxxxx", "3xxxxxxx", "3xxxxxxx", "xxxxxxxx"},
         {-1, -1},
         {-1, -1},
         2,
         6,
         3,
         {6, 0},
         14},
        {"a frozen icon in the middle",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "x0a0xxxx"},
         {-1, -1},
         {-1, -1},
         4,
         3,
         0,
         {0, 0},
         2},
        {"a frozen icon at the end",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxx33d"},
         {-1, -1},
         {-1, -1},
         4,
         3,
         3,
         {0, 0},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoardSnapshot s = board_text::snapshot(row.board);
        s.firstRow = row.first.row;
        s.firstCol = row.first.col;
        s.secondRow = row.second.row;
        s.secondCol = row.second.col;
        // This is an assertion because the lines below read record 0, which means nothing if no
        // match was found.
        ASSERT_EQ(findBoardMatches(s), 1);
        const MatchRecord& m = s.matches[0];
        EXPECT_EQ(m.kind, row.kind);
        EXPECT_EQ(m.length, row.length);
        EXPECT_EQ(int(cellsOf(s, 0).size()), row.length);
        EXPECT_EQ(m.element, row.element);
        EXPECT_EQ(m.pivotRow, row.pivot.row);
        EXPECT_EQ(m.pivotCol, row.pivot.col);
        EXPECT_EQ(m.containsSwappedCell, row.first.row >= 0);
        EXPECT_FALSE(m.blocksRuns);
        EXPECT_EQ(getCrushScore(m, true), row.score);
        // Passing false multiplies the score by five: three in a row is worth 2 or 10, five in a
        // row 14 or 70.
        EXPECT_EQ(getCrushScore(m, false), 5 * row.score);
    }
}

// The text shows the board after the swap. The two swapped cells form record 0, whose element is
// the partner's type, and blocksRuns keeps runs from passing through them. In the first case the
// bottom row reads 0000, but with (0, 2) taken only two 0s and a lone one are left, so no second
// match appears.
TEST(MatchFinder, AnyColourSwapsTakeExactlyTheTwoCellsAndBlockRunsThroughThem) {
    struct Row {
        const char* name;
        Lines board;
        int kind, element;
        int otherMatches;
    };
    // The swap is always (1, 2) with (0, 2).
    const Row rows[] = {
        {"with a colour; the 0 moved down makes no run through it",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx*xxxxx", "0000xxxx"},
         3,
         0,
         0},
        {"with a frozen icon",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxaxxxxx", "xx*xxxxx"},
         4,
         0,
         0},
        {"two any-colour pieces, a run elsewhere still found",
         {"111xxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx*xxxxx", "xx*xxxxx"},
         3,
         4,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoardSnapshot s = board_text::snapshot(row.board);
        s.firstRow = 1;
        s.firstCol = 2;
        s.secondRow = 0;
        s.secondCol = 2;
        ASSERT_EQ(findBoardMatches(s), 1 + row.otherMatches);
        const MatchRecord& m = s.matches[0];
        EXPECT_EQ(m.kind, row.kind);
        EXPECT_EQ(m.element, row.element);
        EXPECT_EQ(m.length, 2);
        EXPECT_TRUE(m.containsSwappedCell);
        EXPECT_TRUE(m.blocksRuns);
        EXPECT_EQ(cellsOf(s, 0), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
        EXPECT_EQ(getCrushScore(m, true), row.kind == 3 ? 0 : 2);
    }
}

// matchOfCell holds one record index per cell, so when a later run takes a shared cell the earlier
// record has to shrink. Here the column goes from three cells to two with a gap between them, and
// still stays in the table as kind 4.
TEST(MatchFinder, ARowThroughAnOpenCellOfAFrozenRunTakesThatCell) {
    // The frozen icon at (0, 0) claims its column as kind 4; the row through (1, 0) then takes (1, 0).
    const BoardSnapshot start = board_text::snapshot(
        {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0xxxxxxx", "000xxxxx", "axxxxxxx"});
    BoardSnapshot s = start;
    ASSERT_EQ(findBoardMatches(s), 2);
    EXPECT_EQ(s.matches[0].kind, 4);
    EXPECT_EQ(s.matches[0].length, 2);
    EXPECT_EQ(cellsOf(s, 0), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}}));
    EXPECT_EQ(s.matches[1].kind, 0);
    EXPECT_EQ(s.matches[1].length, 3);
    EXPECT_EQ(cellsOf(s, 1), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}}));
}

// The 1s form a plus around (1, 2), and two runs of three sharing a cell give one record of five.
// Its pivot is the right end of the row, (1, 3), not the crossing. The 2s in columns 2 and 4 share
// a colour but do not touch, so each column keeps its own record.
TEST(MatchFinder, CrossingRunsJoinOneRecordAndSeparateRunsEachTheirOwn) {
    BoardSnapshot s = board_text::snapshot(
        {"3x2x2xxx", "3x2x2xxx", "3x2x2xxx", "xxxxxxxx", "xx1xxxxx", "x111xxxx", "xx1xxxxx"});
    ASSERT_EQ(findBoardMatches(s), 4);
    EXPECT_EQ(s.matches[0].element, 1);
    EXPECT_EQ(s.matches[0].length, 5);
    EXPECT_EQ(s.matches[0].kind, 1);
    EXPECT_EQ(s.matches[0].pivotRow, 1);
    EXPECT_EQ(s.matches[0].pivotCol, 3);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(s.matches[i].length, 3);
        EXPECT_EQ(s.matches[i].kind, 0);
    }
}

TEST(MatchFinder, NoRecordIndexPassesTheTableOnABoardCutIntoThrees) {
    // Every column holds two runs of three (rows 0-2 and 3-5) of alternating colours: 16 records.
    BoardSnapshot s = board_text::snapshot(
        {"xxxxxxxx", "01010101", "01010101", "01010101", "10101010", "10101010", "10101010"});
    EXPECT_EQ(findBoardMatches(s), 16);
    // Only the top row is filler, so the other 6 * 8 = 48 cells must each carry a record index,
    // which is exactly 16 records of three.
    for (int index = 0; index < 6 * kColumns; ++index) {
        EXPECT_GE(s.matchOfCell[index], 0);
    }
    BoardSnapshot full;
    clearBoardSnapshot(full);
    full.matchCount = kMaxMatches;
    EXPECT_FALSE(findCrushAt(0, 0, full, false, 0));
}

// Here the text shows the board before the swap. canSwapTypes tells whether the swap is allowed
// and trySwapScore what it is worth, and the two can differ: a swap with the any-colour piece is
// allowed but scores 0. Where both cells make a run, the 3 and the 2 in column 2 trade places,
// giving 222 below and 333 above, 2 + 2 = 4.
TEST(MatchFinder, SwapTestsFollowTheTypesOnly) {
    struct Row {
        const char* name;
        Lines board;
        Cell a, b;
        bool canSwap;
        int score;
    };
    const Row rows[] = {
        {"a colour moved into a row of two",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx0xxxxx", "00x1xxxx"},
         {0, 2},
         {1, 2},
         true,
         2},
        {"a colour moved into a column making four",
         {"xxxxxxxx", "xxxxxxxx", "x1xxxxxx", "x1xxxxxx", "1xxxxxxx", "x1xxxxxx", "xxxxxxxx"},
         {2, 0},
         {2, 1},
         true,
         5},
        {"both cells make a run",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "3320xxxx", "2233xxxx"},
         {0, 2},
         {1, 2},
         true,
         4},
        {"nothing lines up",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0101xxxx"},
         {0, 1},
         {0, 2},
         false,
         0},
        {"the any-colour piece always swaps",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0*xxxxxx"},
         {0, 0},
         {0, 1},
         true,
         0},
        {"an empty cell never swaps",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "*.xxxxxx"},
         {0, 0},
         {0, 1},
         false,
         0},
        // The frozen icons pass the plain test; from the swapped cell the run stops at them.
        {"a colour moved next to frozen icons",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx1xxxxx", "bbxxxxxx"},
         {0, 2},
         {1, 2},
         true,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BoardSnapshot s = board_text::snapshot(row.board);
        EXPECT_EQ(canSwapTypes(s.types, row.a.row, row.a.col, row.b.row, row.b.col), row.canSwap);
        EXPECT_EQ(canSwapTypes(s.types, row.b.row, row.b.col, row.a.row, row.a.col), row.canSwap);
        EXPECT_EQ(CrushLayer::trySwapScore(row.a.row, row.a.col, row.b.row, row.b.col, s), row.score);
    }
}

// Colours and the any-colour piece move; frozen icons and specials do not.
std::vector<bool> movableOf(const BoardSnapshot& s) {
    std::vector<bool> movable(kCells);
    for (int index = 0; index < kCells; ++index) {
        // A frozen icon keeps its colour as its type, so only the locked flag rules it out.
        // Without that test the frozen 0 in "00ba1" could step left beside the other two, and the
        // case would report a move.
        movable[size_t(index)] = s.types[index] >= 0 && s.types[index] <= kAnyColour && !s.locked[index];
    }
    return movable;
}

// hasPossibleMove asks for more than canSwapTypes: both icons must be movable and the swap must
// line up a run. So "00*1" fails, while "00*0" passes because the right-hand 0 steps into the
// any-colour piece's cell. In "aa10" the frozen icons stay put, and swapping the 1 with the 0
// completes their run.
TEST(MatchFinder, APossibleMoveNeedsAnOrdinaryRunFromTwoMovableIcons) {
    struct Row {
        const char* name;
        Lines board;
        bool expected;
    };
    const Row rows[] = {
        {"one swap on the bottom row",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0010xxxx"},
         true},
        {"one swap in a column",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxx2xxxx", "xxx2xxxx", "xxx3xxxx", "xxx2xxxx"},
         true},
        {"only swaps with the any-colour piece, which make no run",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx1xxxxx", "00*1xxxx"},
         false},
        {"a colour moved into the any-colour piece's cell makes a run",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "00*0xxxx"},
         true},
        {"the icon that would move is frozen",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "00ba1xxx"},
         false},
        {"frozen icons still complete a run they do not move in",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "aa10xxxx"},
         true},
        {"specials and frozen icons only",
         {"ssssssss", "aaaaaaaa", "ssssssss", "bbbbbbbb", "ssssssss", "cccccccc", "dddddddd"},
         false},
        {"empty cells between",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "00.0xxxx"},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BoardSnapshot s = board_text::snapshot(row.board);
        const std::vector<bool> movable = movableOf(s);
        // vector<bool> packs its values into bits and has no plain bool array to hand over, so the
        // mask is copied cell by cell.
        bool mask[kCells];
        for (int i = 0; i < kCells; ++i) {
            mask[i] = movable[size_t(i)];
        }
        EXPECT_EQ(hasPossibleMove(s.types, mask), row.expected);
    }
    // Where only the any-colour piece swaps, the swap test itself still accepts it.
    const BoardSnapshot s = board_text::snapshot(
        {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx1xxxxx", "00*1xxxx"});
    EXPECT_TRUE(canSwapTypes(s.types, 0, 2, 0, 3));
}

// The cell asked about is not the gap: for the gapped fives it is the top end (4, 1) or the left
// end (3, 3), with the missing cell two steps on. A corner is asked at the cell where its arms
// would meet. Each corner gives 4 and they add up: from (1, 2), pairs of 0s lie above, left and
// right, making two corners and 8.
TEST(MatchFinder, NearPatternsValueGappedFivesAndCorners) {
    struct Row {
        const char* name;
        Lines board;
        Cell cell;
        // From row 5 an upward arm would need rows 6 and 7, and the top row is 6, so that case is
        // worth 0.
        int value;
    };
    const Row rows[] = {
        {"a column of five missing its middle",
         {"xxxxxxxx", "xxxxxxxx", "x2xxxxxx", "x2xxxxxx", "xxxxxxxx", "x2xxxxxx", "x2xxxxxx"},
         {4, 1},
         5},
        {"a row of five missing its middle",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxx33x33", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
         {3, 3},
         5},
        {"a corner below and to the left, the cell itself any type",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "11xxxxxx", "xx1xxxxx", "xx1xxxxx"},
         {2, 2},
         4},
        {"corners above on both sides",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx0xxxxx", "xx0xxxxx", "00x00xxx", "xxxxxxxx"},
         {1, 2},
         8},
        {"no corner above from row 5, where it would leave the board",
         {"xx0xxxxx", "00xxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
         {5, 2},
         0},
        {"nothing",
         {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "0101xxxx"},
         {0, 0},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BoardSnapshot s = board_text::snapshot(row.board);
        EXPECT_EQ(getNearPatternValue(row.cell.row, row.cell.col, s.types), row.value);
    }
}

TEST(MatchFinder, RandomElementTypesAreTheFourColours) {
    srand(3);
    std::set<int32_t> seen;
    // The two checks work together: isColour limits each draw to the colours, and the set shows
    // that four different ones turn up. Over 2000 even draws a colour would be missed with a
    // chance of practically zero.
    for (int i = 0; i < 2000; ++i) {
        const int32_t type = randomEleType();
        ASSERT_TRUE(isColour(type));
        seen.insert(type);
    }
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
