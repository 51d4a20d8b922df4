/*
 * Fills the open cells of a board by drawing several random boards, scoring each and copying one
 * back. The score adds the matches the new cells already make, near patterns and the best swaps,
 * so a low score means a quiet board. Scoring works on snapshots, and the caller's table is
 * written once, at the end. The same scoring can be called alone for a filled table.
 */
#include "board/BoardGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "board/BoardSnapshot.h"
#include "board/MatchFinder.h"
#include "data/GameUtils.h"

using namespace board;
using tessel::log;

namespace {

// The best swap score of a generated cell with its neighbours: above and left only when that
// neighbour was not generated too (its own turn covers the pair), below and right always.
int bestSwapOf(const BoardSnapshot& s, const bool* generated, int row, int col) {
    // Row 0 is the bottom, so the cell above is one row of columns further on. Neighbours of the
    // same type are skipped below because swapping them changes nothing. The result starts at 0
    // and so is never negative.
    const int index = cellIndex(row, col);
    const int32_t t = s.types[index];
    int best = 0;
    auto consider = [&](int r, int c) {
        const int score = trySwapScore(row, col, r, c, s);
        best = std::max(best, score);
    };
    if (row <= kRows - 2 && !generated[index + kColumns] && s.types[index + kColumns] != t) {
        consider(row + 1, col);
    }
    if (row >= 1 && s.types[index - kColumns] != t) {
        consider(row - 1, col);
    }
    if (col >= 1 && !generated[index - 1] && s.types[index - 1] != t) {
        consider(row, col - 1);
    }
    if (col <= kColumns - 2 && s.types[index + 1] != t) {
        consider(row, col + 1);
    }
    return best;
}

// The candidate's score (see scoreBoardCandidate); `s` holds the types and locked flags, no matches.
int scoreCandidate(BoardSnapshot& s, const bool* generated) {
    // Matches are searched from generated cells alone and collected in the snapshot, so this must
    // finish before the sum over them below.
    for (int index = 0; index < kCells; ++index) {
        if (generated[index] && findCrushAt(index / kColumns, index % kColumns, s, false, 0)) {
            completeMatch(s, index / kColumns, index % kColumns);
        }
    }
    int score = 0;
    for (int i = 0; i < s.matchCount; ++i) {
        score += getCrushScore(s.matches[i], false);
    }
    int kept[kCells];
    int keptCount = 0;
    for (int index = 0; index < kCells; ++index) {
        const int row = index / kColumns;
        const int col = index % kColumns;
        if (generated[index]) {
            const int h = bestSwapOf(s, generated, row, col);
            if (h > 0) {
                kept[keptCount++] = h;
            }
        }
        score += getNearPatternValue(row, col, s.types);
    }
    // Ascending order puts the best swaps at the end, from where the weighting loop reads them
    // backwards; fewer than three are fine.
    std::sort(kept, kept + keptCount);
    // Single precision on purpose: the weights 0.9 and 0.8 round as the tables were tuned with.
    static constexpr float kWeights[3] = {1.0f, 0.9f, 0.8f};
    for (int i = 0; i < 3 && i < keptCount; ++i) {
        const float sum =
            static_cast<float>(score) + static_cast<float>(kept[keptCount - 1 - i]) * kWeights[i];
        // The score is cut to a whole number after each step, not once at the end. From 10 with
        // swaps 10, 8 and 6 it goes to 20, then 27.2 cut to 27, then 31.8 cut to 31; one sum would
        // give 32.
        score = static_cast<int>(sum);
    }
    return score;
}

} // namespace

int scoreBoardCandidate(const int32_t* types, const int32_t* locked, const bool* generated) {
    // The tables are copied into a fresh snapshot, so the caller's arrays stay as they are.
    BoardSnapshot s;
    clearBoardSnapshot(s);
    std::memcpy(s.types, types, sizeof(s.types));
    std::memcpy(s.locked, locked, sizeof(s.locked));
    return scoreCandidate(s, generated);
}

void generateBoard(int32_t* types, const int32_t* locked, int candidateCount, int pickFrom, int pickTo,
                   bool tutorialFight) {
    if (!types || !locked || candidateCount < 1) {
        log("board: generateBoard asked for %d candidates; the table stays as it is", candidateCount);
        return;
    }
    bool generated[kCells];
    for (int index = 0; index < kCells; ++index) {
        // Recorded before any filling, because a filled cell can no longer be told from one that
        // was there already.
        generated[index] = types[index] == kToGenerate;
    }
    // One block of snapshots per call; nothing of the board is touched until the pick.
    std::vector<BoardSnapshot> candidates(static_cast<size_t>(candidateCount));
    for (BoardSnapshot& candidate : candidates) {
        clearBoardSnapshot(candidate);
        std::memcpy(candidate.types, types, sizeof(candidate.types));
        std::memcpy(candidate.locked, locked, sizeof(candidate.locked));
    }
    for (int index = 0; index < kCells; ++index) {
        if (!generated[index]) {
            continue;
        }
        // One cell is drawn for every candidate before the next cell, so swapping the loops would
        // spread the same random sequence differently. In the tutorial the candidates come out
        // identical, and the pick makes no difference.
        for (BoardSnapshot& candidate : candidates) {
            candidate.types[index] = tutorialFight ? kTutorialSlate : randomEleType();
        }
    }
    std::vector<int> scores(candidates.size());
    std::vector<int> order(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        scores[i] = scoreCandidate(candidates[i], generated);
        order[i] = static_cast<int>(i);
    }
    // Sorts indices rather than the snapshots, so the large blocks stay in place and the scores
    // still match by index.
    std::stable_sort(order.begin(), order.end(), [&scores](int a, int b) { return scores[a] < scores[b]; });
    // With no real range the position is taken directly and no random number is used up.
    int pick = pickTo <= pickFrom ? pickFrom : randomInt(pickFrom, pickTo);
    if (pick < 0 || pick >= candidateCount) {
        // With 10 candidates, position 12 becomes 9 and position -1 becomes 0.
        const int nearest = std::clamp(pick, 0, candidateCount - 1);
        log("board: generateBoard pick %d is outside its %d candidates; %d taken", pick, candidateCount,
            nearest);
        pick = nearest;
    }
    std::memcpy(types, candidates[static_cast<size_t>(order[static_cast<size_t>(pick)])].types,
                sizeof(int32_t) * kCells);
}
