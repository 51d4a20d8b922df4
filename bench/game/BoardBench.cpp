// Board generation and the swap test beside floors written by hand over plain int[56] tables:
//  - generateBoard of a whole board (56 new cells) and of a refill (15 new cells, the top two rows
//    less one), 100 candidates each; floor: the same draws, each candidate scored by line scans of
//    its new cells, up to four trial swaps per new cell that rescan only the two lines through each
//    swapped cell, and the near patterns;
//  - canSwap over every adjacent pair and hasPossibleMove, over 100 seeded boards; floor: the same
//    pairs swapped in a copy and the runs through the two cells counted by hand.
// Run pinned (taskset -c 7) with repetitions; each case reads as a ratio to its floor of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/BoardGenerator.h"
#include "board/BoardSnapshot.h"
#include "board/MatchFinder.h"
#include "data/GameUtils.h"

using namespace board;

namespace {

constexpr int kCandidates = 100;
constexpr int kRefillCells = 15;

// The longest run of t through (row, col) along one line, the cell counted.
inline int runThrough(const int32_t* t, int row, int col, int dRow, int dCol) {
    const int32_t v = t[cellIndex(row, col)];
    int n = 1;
    for (int r = row - dRow, c = col - dCol; isOnBoard(r, c) && t[cellIndex(r, c)] == v;
         r -= dRow, c -= dCol) {
        ++n;
    }
    for (int r = row + dRow, c = col + dCol; isOnBoard(r, c) && t[cellIndex(r, c)] == v;
         r += dRow, c += dCol) {
        ++n;
    }
    return n;
}

inline int lineScore(int length) {
    return length >= 5 ? 14 : length == 4 ? 5 : length == 3 ? 2 : 0;
}

// The plain score of the runs through one cell: its row and its column.
inline int scoreAt(const int32_t* t, int row, int col) {
    if (!isColour(t[cellIndex(row, col)])) {
        return 0;
    }
    return lineScore(runThrough(t, row, col, 0, 1)) + lineScore(runThrough(t, row, col, 1, 0));
}

int floorTrialSwap(int32_t* t, int a, int b) {
    std::swap(t[a], t[b]);
    const int score = scoreAt(t, a / kColumns, a % kColumns) + scoreAt(t, b / kColumns, b % kColumns);
    std::swap(t[a], t[b]);
    return score;
}

// The floor of one generation: the same draws and the same kinds of work on one int[56] each.
void floorGenerate(int32_t* types, const bool* generated) {
    std::vector<std::array<int32_t, kCells>> candidates(kCandidates);
    for (auto& candidate : candidates) {
        std::memcpy(candidate.data(), types, sizeof(int32_t) * kCells);
    }
    for (int index = 0; index < kCells; ++index) {
        if (generated[index]) {
            for (auto& candidate : candidates) {
                candidate[size_t(index)] = randomEleType();
            }
        }
    }
    std::vector<int> scores(kCandidates);
    for (int i = 0; i < kCandidates; ++i) {
        int32_t* t = candidates[size_t(i)].data();
        int score = 0;
        int kept[kCells];
        int keptCount = 0;
        for (int index = 0; index < kCells; ++index) {
            const int row = index / kColumns;
            const int col = index % kColumns;
            if (generated[index]) {
                score += 5 * scoreAt(t, row, col);
                int h = 0;
                if (row < kRows - 1 && t[index + kColumns] != t[index]) {
                    h = std::max(h, floorTrialSwap(t, index, index + kColumns));
                }
                if (row > 0 && t[index - kColumns] != t[index]) {
                    h = std::max(h, floorTrialSwap(t, index, index - kColumns));
                }
                if (col > 0 && t[index - 1] != t[index]) {
                    h = std::max(h, floorTrialSwap(t, index, index - 1));
                }
                if (col < kColumns - 1 && t[index + 1] != t[index]) {
                    h = std::max(h, floorTrialSwap(t, index, index + 1));
                }
                if (h > 0) {
                    kept[keptCount++] = h;
                }
            }
            score += getNearPatternValue(row, col, t);
        }
        std::sort(kept, kept + keptCount);
        for (int k = 0; k < 3 && k < keptCount; ++k) {
            score += kept[keptCount - 1 - k];
        }
        scores[size_t(i)] = score;
    }
    const auto best = std::min_element(scores.begin(), scores.end()) - scores.begin();
    std::memcpy(types, candidates[size_t(best)].data(), sizeof(int32_t) * kCells);
}

// A full board generated under a seed, with `holes` cells of its top rows set to be generated again.
void startTable(int32_t* types, int holes) {
    const int32_t locked[kCells] = {};
    std::fill(types, types + kCells, kToGenerate);
    if (holes < kCells) {
        setFixedRandomSeed(11);
        generateBoard(types, locked, kCandidates, 0, 0, false);
        for (int k = 0; k < holes; ++k) {
            types[kCells - 1 - k] = kToGenerate;
        }
    }
}

void runGenerate(benchmark::State& state, bool viaFloor) {
    const int holes = int(state.range(0));
    int32_t start[kCells];
    startTable(start, holes);
    bool generated[kCells];
    for (int index = 0; index < kCells; ++index) {
        generated[index] = start[index] == kToGenerate;
    }
    const int32_t locked[kCells] = {};
    srand(3);
    for (auto _ : state) {
        int32_t types[kCells];
        std::memcpy(types, start, sizeof(types));
        if (viaFloor) {
            floorGenerate(types, generated);
        } else {
            generateBoard(types, locked, kCandidates, 0, 0, false);
        }
        benchmark::DoNotOptimize(types);
    }
    clearFixedRandomSeed();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Board_Generate(benchmark::State& state) {
    runGenerate(state, false);
}
void BM_BoardFloor_Generate(benchmark::State& state) {
    runGenerate(state, true);
}
BENCHMARK(BM_Board_Generate)->Arg(kCells)->Arg(kRefillCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFloor_Generate)->Arg(kCells)->Arg(kRefillCells)->Unit(benchmark::kMicrosecond);

// 100 boards of random colours (not generated: they have moves and matches of every sort).
const std::vector<std::array<int32_t, kCells>>& seededBoards() {
    static const std::vector<std::array<int32_t, kCells>> boards = [] {
        std::vector<std::array<int32_t, kCells>> b(100);
        srand(2016);
        for (auto& board : b) {
            for (int32_t& t : board) {
                t = randomEleType();
            }
        }
        return b;
    }();
    return boards;
}

void BM_Board_SwapTests(benchmark::State& state) {
    bool movable[kCells];
    std::fill(movable, movable + kCells, true);
    for (auto _ : state) {
        int valid = 0;
        int withMove = 0;
        for (const auto& board : seededBoards()) {
            for (int index = 0; index < kCells; ++index) {
                const int row = index / kColumns;
                const int col = index % kColumns;
                valid += row < kRows - 1 && canSwapTypes(board.data(), row, col, row + 1, col);
                valid += col < kColumns - 1 && canSwapTypes(board.data(), row, col, row, col + 1);
            }
            withMove += hasPossibleMove(board.data(), movable);
        }
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(withMove);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

void BM_BoardFloor_SwapTests(benchmark::State& state) {
    for (auto _ : state) {
        int valid = 0;
        int withMove = 0;
        for (const auto& board : seededBoards()) {
            int32_t t[kCells];
            std::memcpy(t, board.data(), sizeof(t));
            for (int index = 0; index < kCells; ++index) {
                const int row = index / kColumns;
                const int col = index % kColumns;
                valid += row < kRows - 1 && floorTrialSwap(t, index, index + kColumns) > 0;
                valid += col < kColumns - 1 && floorTrialSwap(t, index, index + 1) > 0;
            }
            bool found = false;
            for (int index = 0; index < kCells && !found; ++index) {
                const int row = index / kColumns;
                const int col = index % kColumns;
                found = (row < kRows - 1 && t[index] != t[index + kColumns] &&
                         floorTrialSwap(t, index, index + kColumns) > 0) ||
                        (col < kColumns - 1 && t[index] != t[index + 1] &&
                         floorTrialSwap(t, index, index + 1) > 0);
            }
            withMove += found;
        }
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(withMove);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_Board_SwapTests)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFloor_SwapTests)->Unit(benchmark::kMicrosecond);

} // namespace
