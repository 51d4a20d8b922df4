// The fall map and the refill plan on boards written as text: '.' a hole, 'x' an icon that cannot
// fall, anything else an icon that falls.
#include "board/BoardFall.h"

#include <gtest/gtest.h>

#include <string>

using namespace board;

namespace {

using Lines = const char* const[kRows];

struct Plan {
    uint8_t canFall[kCells];
    int32_t sources[kCells][2];
    int32_t map[kCells];
};

Plan planOf(const Lines& lines) {
    Plan p{};
    for (int line = 0; line < kRows; ++line) {
        const int row = kRows - 1 - line;
        for (int col = 0; col < kColumns; ++col) {
            const char ch = lines[line][col];
            const int cell = cellIndex(row, col);
            p.canFall[cell] = ch == 'x' ? 0 : 1;
            p.sources[cell][0] = ch == '.' ? -1 : row;
            p.sources[cell][1] = ch == '.' ? -1 : col;
        }
    }
    computeFallMap(p.canFall, p.map);
    planFall(p.canFall, p.sources);
    return p;
}

std::pair<int, int> source(const Plan& p, int row, int col) {
    return {p.sources[cellIndex(row, col)][0], p.sources[cellIndex(row, col)][1]};
}

TEST(BoardFall, ThreeHolesInAColumnTakeTheColumnDownAndThreeNewIconsFirstEndingLowest) {
    const Plan p =
        planOf({"11111111", "11111111", "11111111", "11111111", "11.11111", "11.11111", "11.11111"});
    for (int row = 0; row <= 3; ++row) {
        EXPECT_EQ(source(p, row, 2), std::make_pair(row + 3, 2)) << row;
    }
    EXPECT_EQ(source(p, 4, 2), std::make_pair(7, 2)) << "the first new icon ends lowest";
    EXPECT_EQ(source(p, 5, 2), std::make_pair(8, 2));
    EXPECT_EQ(source(p, 6, 2), std::make_pair(9, 2));
    EXPECT_EQ(source(p, 0, 3), std::make_pair(0, 3)) << "other columns stay";
}

TEST(BoardFall, AFixedTopCellShadowsItsColumnWhichFillsOnlyByDiagonalSlides) {
    // Column 3's top cell is fixed: its upper hole fills by slides from the upper left,
    // and only where the side neighbour holds an icon.
    const Plan p =
        planOf({"111x1111", "111.1111", "111.1111", "11111111", "11111111", "11111111", "11111111"});
    EXPECT_EQ(p.map[cellIndex(6, 3)], kFallFixed);
    EXPECT_EQ(p.map[cellIndex(5, 3)], kFallShadowed);
    EXPECT_EQ(p.map[cellIndex(4, 3)], kFallOpen) << "only a deep shadow or a fixed cell shadows the next";
    EXPECT_EQ(p.map[cellIndex(5, 2)], kFallOpen);
    // The upper hole slides from the upper left twice; the lower one takes each from straight above.
    EXPECT_EQ(source(p, 4, 3), std::make_pair(6, 2));
    EXPECT_EQ(source(p, 5, 3), std::make_pair(7, 2)) << "a new icon of column 2 ends in column 3";
    EXPECT_EQ(source(p, 6, 3), std::make_pair(6, 3)) << "the fixed element stays";
    EXPECT_EQ(source(p, 5, 2), std::make_pair(5, 2)) << "the left neighbour itself never moves";
    EXPECT_EQ(source(p, 6, 2), std::make_pair(8, 2));
    EXPECT_EQ(source(p, 6, 4), std::make_pair(6, 4));
}

TEST(BoardFall, DeepShadowsAtTheEdgesAndHolesThatNothingCanReach) {
    // A fixed row over columns 0 and 1: column 0 looks only up-right, where (6, 1) is fixed too.
    const Plan p =
        planOf({"xx111111", ".1111111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    EXPECT_EQ(p.map[cellIndex(5, 0)], kFallDeepShadow);
    EXPECT_EQ(p.map[cellIndex(5, 1)], kFallShadowed) << "its upper right is open";
    EXPECT_EQ(source(p, 5, 0), std::make_pair(-1, -1)) << "no straight fall and no open diagonal";
    const Plan walled =
        planOf({"x.x11111", "xxx11111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    EXPECT_EQ(source(walled, 6, 1), std::make_pair(7, 1)) << "an open top cell always takes a new icon";
}

} // namespace
