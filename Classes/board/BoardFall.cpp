/*
 * Works out where icons end up when holes in the board fill, without touching the board itself. A
 * map first classes each cell by whether something above can reach it; passes then move entries of
 * a source table until one changes nothing.
 */
#include "board/BoardFall.h"

#include <array>

namespace board {

// Rows go from the top down because each cell reads the finished values of the row above.
void computeFallMap(const uint8_t* canFall, int32_t* map) {
    for (int row = kRows - 1; row >= 0; --row) {
        for (int col = 0; col < kColumns; ++col) {
            const int cell = cellIndex(row, col);
            if (!canFall[cell]) {
                map[cell] = kFallFixed;
                continue;
            }
            if (row == kRows - 1) {
                map[cell] = kFallOpen;
                continue;
            }
            const int up = cell + kColumns;
            auto blocked = [map](int index) { return map[index] >= kFallDeepShadow; };
            if (!blocked(up)) {
                map[cell] = kFallOpen;
                continue;
            }
            // At an edge only the one upper diagonal on the board is looked at.
            const bool leftBlocked = col == 0 || blocked(up - 1);
            const bool rightBlocked = col == kColumns - 1 || blocked(up + 1);
            // With one fixed icon at (4, 3), cell (3, 3) becomes 1, since its upper diagonals are
            // open. Cell (2, 3) is open again, because a value of 1 above does not block.
            map[cell] = leftBlocked && rightBlocked ? kFallDeepShadow : kFallShadowed;
        }
    }
}

namespace {

struct PlanBoard {
    int32_t (*sources)[2];
    std::array<int32_t, kColumns> entered{};

    bool isEmpty(int cell) const { return sources[cell][0] == -1; }
    void move(int from, int to, int /*mode*/) {
        sources[to][0] = sources[from][0];
        sources[to][1] = sources[from][1];
        sources[from][0] = sources[from][1] = -1;
    }
    void enter(int col) {
        const int cell = cellIndex(kRows - 1, col);
        // The k-th entry gets a row above the board: the first is 7, the next 8, which keeps their
        // order.
        sources[cell][0] = kRows + entered[size_t(col)]++;
        sources[cell][1] = col;
    }
};

} // namespace

void planFall(const uint8_t* canFall, int32_t (*sources)[2]) {
    int32_t map[kCells];
    computeFallMap(canFall, map);
    PlanBoard plan{sources};
    while (runFallPass(map, plan)) {
    }
}

} // namespace board
