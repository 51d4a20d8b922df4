/*
 * Finds, classifies and scores runs of equal colours on a board snapshot. findCrushAt grows one
 * match from a start cell by recursion: a line scan for locked or open cells calls it back across
 * the line. They share the snapshot, where matchOfCell names a cell's record and the record at
 * matchCount is the one being filled, so completeMatch must follow each successful start.
 * trySwapScore runs the same search on a trial copy, while canSwapTypes tests the types alone.
 */
#include "board/MatchFinder.h"

#include <cstring>

#include "data/GameUtils.h"

using namespace board;

namespace {

// A cell a run of type t may pass: its type is t and it belongs to no match, to the one being filled,
// or to one that lets runs through.
bool isPassable(const BoardSnapshot& s, int index, int32_t t) {
    if (s.types[index] != t) {
        return false;
    }
    const int32_t owner = s.matchOfCell[index];
    return owner < 0 || owner == s.matchCount || !s.matches[owner].blocksRuns;
}

// A run through a locked start cell along one line (dRow, dCol is the step towards the top or right):
// every passable cell counts, locked or not. Cells of no match join the current record; locked ones
// among them start the crossing scan (`crossDirections`).
bool claimLockedRun(int row, int col, int dRow, int dCol, int crossDirections, BoardSnapshot& s) {
    const int32_t t = s.types[cellIndex(row, col)];
    int low = 0;
    while (isOnBoard(row - (low + 1) * dRow, col - (low + 1) * dCol) &&
           isPassable(s, cellIndex(row - (low + 1) * dRow, col - (low + 1) * dCol), t)) {
        ++low;
    }
    int high = 0;
    while (isOnBoard(row + (high + 1) * dRow, col + (high + 1) * dCol) &&
           isPassable(s, cellIndex(row + (high + 1) * dRow, col + (high + 1) * dCol), t)) {
        ++high;
    }
    // Equal cells in columns 2 to 5 with the start at 4 give low 2 and high 1, a run of 4.
    if (low + high + 1 < 3) {
        return false;
    }
    MatchRecord& current = s.matches[s.matchCount];
    current.kind = kLockedMatch;
    for (int k = -low; k <= high; ++k) {
        const int r = row + k * dRow;
        const int c = col + k * dCol;
        const int index = cellIndex(r, c);
        // Open cells are claimed without being marked visited, so their own scan can still start
        // another match and take them over.
        if (s.matchOfCell[index] < 0) {
            s.matchOfCell[index] = s.matchCount;
            ++current.length;
            if (s.locked[index]) {
                findCrushAt(r, c, s, true, crossDirections);
            }
        }
    }
    return true;
}

// A run through an unlocked start cell along one line: it stops at the first locked cell, and a locked
// cell met on either side leaves no run (the locked cell's own scan claims it). Each cell of a run of
// three or more is scanned across (`crossDirections`), bottom or left first.
bool followOpenRun(int row, int col, int dRow, int dCol, int crossDirections, BoardSnapshot& s) {
    const int32_t t = s.types[cellIndex(row, col)];
    bool lockedMet = false;
    int low = 0;
    while (isOnBoard(row - (low + 1) * dRow, col - (low + 1) * dCol)) {
        const int index = cellIndex(row - (low + 1) * dRow, col - (low + 1) * dCol);
        if (!isPassable(s, index, t)) {
            break;
        }
        ++low;
        if (s.locked[index]) {
            lockedMet = true;
            break;
        }
    }
    int high = 0;
    while (!lockedMet && isOnBoard(row + (high + 1) * dRow, col + (high + 1) * dCol)) {
        const int index = cellIndex(row + (high + 1) * dRow, col + (high + 1) * dCol);
        if (!isPassable(s, index, t)) {
            break;
        }
        ++high;
        if (s.locked[index]) {
            lockedMet = true;
        }
    }
    const int length = low + high + 1;
    // With equal cells in columns 0 to 3 and 3 locked, the scan from 0 reaches 3 and gives up; the
    // scan from 3 finds the run of four.
    if (lockedMet || length < 3) {
        return false;
    }
    // Only five in one line count here. A corner of two runs of three also has five cells, but
    // completeMatch makes it a long run.
    if (length >= 5) {
        s.matches[s.matchCount].kind = kStraightFive;
    }
    for (int k = -low; k <= high; ++k) {
        findCrushAt(row + k * dRow, col + k * dCol, s, true, crossDirections);
    }
    return true;
}

bool isSwappedCell(const BoardSnapshot& s, int row, int col) {
    return (row == s.firstRow && col == s.firstCol) || (row == s.secondRow && col == s.secondCol);
}

// The parts of a fresh snapshot a trial swap reads: the match tables of its at most two records.
void clearForTrial(BoardSnapshot& s) {
    s.matchCount = 0;
    // With -1 no board cell counts as swapped, so the pivot goes by position alone.
    s.firstRow = s.firstCol = s.secondRow = s.secondCol = -1;
    std::memset(s.visited, 0, sizeof(s.visited));
    std::memset(s.matchOfCell, 0xff, sizeof(s.matchOfCell));
    std::memset(s.matches, 0, 2 * sizeof(MatchRecord));
}

// Whether the type at (row, col) has two equal neighbours in its column or in its row.
bool makesLineAt(const int32_t* types, int row, int col) {
    const int32_t t = types[cellIndex(row, col)];
    int count = 0;
    for (int r = row - 1; r >= 0 && types[cellIndex(r, col)] == t; --r) {
        ++count;
    }
    for (int r = row + 1; r < kRows && types[cellIndex(r, col)] == t; ++r) {
        ++count;
    }
    if (count >= 2) {
        return true;
    }
    // The count restarts, so one equal neighbour above and one beside do not add up to a line.
    count = 0;
    for (int c = col - 1; c >= 0 && types[cellIndex(row, c)] == t; --c) {
        ++count;
    }
    for (int c = col + 1; c < kColumns && types[cellIndex(row, c)] == t; ++c) {
        ++count;
    }
    return count >= 2;
}

} // namespace

// Directions is 0 for both lines, 1 for the row, 2 for the column. Without joining, true means a
// match starts here and false leaves the current record untouched; with joining, an unvisited open
// colour cell is added even if it has no run of its own.
bool findCrushAt(int row, int col, BoardSnapshot& s, bool joining, int directions) {
    if (s.matchCount >= kMaxMatches || !isOnBoard(row, col)) {
        return false;
    }
    const int index = cellIndex(row, col);
    if (s.visited[index]) {
        return joining;
    }
    // Marked before the lines are followed, because a run calls back for its start cell too and
    // the recursion would not end.
    s.visited[index] = true;
    if (!isColour(s.types[index])) {
        return joining;
    }
    const bool scanColumn = directions == 0 || directions == 2;
    const bool scanRow = directions == 0 || directions == 1;
    if (s.locked[index]) {
        // Both results are stored before they are combined; joining the calls with || would skip
        // the row once the column had a run.
        const bool columnRun = scanColumn && claimLockedRun(row, col, 1, 0, 1, s);
        const bool rowRun = scanRow && claimLockedRun(row, col, 0, 1, 2, s);
        return joining || columnRun || rowRun;
    }
    const bool columnRun = scanColumn && followOpenRun(row, col, 1, 0, 1, s);
    const bool rowRun = scanRow && followOpenRun(row, col, 0, 1, 2, s);
    if (!columnRun && !rowRun && !joining) {
        return false;
    }
    MatchRecord& current = s.matches[s.matchCount];
    const int32_t owner = s.matchOfCell[index];
    if (owner != s.matchCount) {
        // A cell taken over from a record that lets runs through is counted in the new one only: a
        // locked run of three that loses a cell drops to length 2.
        if (owner >= 0 && !s.matches[owner].blocksRuns) {
            --s.matches[owner].length;
        }
        ++current.length;
        s.matchOfCell[index] = s.matchCount;
    }
    // A swapped cell holds the pivot against ordinary cells. Without one it is the rightmost open
    // cell, the highest if several share that column: a row run over columns 3 to 5 ends with
    // column 5.
    if (isSwappedCell(s, row, col)) {
        current.containsSwappedCell = true;
        current.pivotRow = row;
        current.pivotCol = col;
    } else if (!current.containsSwappedCell &&
               (col > current.pivotCol || (col == current.pivotCol && row > current.pivotRow))) {
        current.pivotRow = row;
        current.pivotCol = col;
    }
    return true;
}

// Closes the record after findCrushAt returned true; raising matchCount makes the next one
// current. Kinds set by the line scans are kept.
void completeMatch(BoardSnapshot& s, int row, int col) {
    MatchRecord& current = s.matches[s.matchCount];
    current.element = s.types[cellIndex(row, col)];
    if (current.kind == kRunOfThree && current.length >= 4) {
        current.kind = kLongRun;
    }
    ++s.matchCount;
}

int findBoardMatches(BoardSnapshot& s) {
    if (isOnBoard(s.firstRow, s.firstCol) && isOnBoard(s.secondRow, s.secondCol)) {
        const int first = cellIndex(s.firstRow, s.firstCol);
        const int second = cellIndex(s.secondRow, s.secondCol);
        if (s.types[first] == kAnyColour || s.types[second] == kAnyColour) {
            // The pair becomes record 0 at once, and visited and blocksRuns keep it out of
            // ordinary runs. If both are any-colour pieces, the element is the any-colour type
            // itself.
            MatchRecord& swap = s.matches[0];
            swap.length = 2;
            swap.element = s.types[first] == kAnyColour ? s.types[second] : s.types[first];
            swap.containsSwappedCell = true;
            swap.blocksRuns = true;
            swap.kind = s.locked[first] || s.locked[second] ? kLockedMatch : kAnyColourSwap;
            s.visited[first] = s.visited[second] = true;
            s.matchOfCell[first] = s.matchOfCell[second] = 0;
            s.matchCount = 1;
        }
    }
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            if (findCrushAt(row, col, s, false, 0)) {
                completeMatch(s, row, col);
            }
        }
    }
    return s.matchCount;
}

// Plain scores are 2 for three, 5 for four, 8 for a corner of five and 14 for five in line, which
// gives 70 when not plain. An any-colour swap scores 0.
int getCrushScore(const MatchRecord& record, bool plain) {
    int score = 0;
    switch (record.kind) {
    case kRunOfThree:
    case kLockedMatch:
        score = 2;
        break;
    case kLongRun:
        score = record.length <= 4 ? 5 : 8;
        break;
    case kStraightFive:
        score = 14;
        break;
    default:
        break;
    }
    return plain ? score : score * 5;
}

int getNearPatternValue(int row, int col, const int32_t* types) {
    auto at = [types](int r, int c) { return types[cellIndex(r, c)]; };
    const int32_t t = at(row, col);
    int value = 0;
    // Four equal cells around an untested gap, such as rows 6, 5, 3 and 2 of a column, are worth
    // 5, earned at the top cell only. The row test does the same from the left end.
    if (row >= 4 && at(row - 1, col) == t && at(row - 3, col) == t && at(row - 4, col) == t) {
        value += 5;
    }
    if (col <= 3 && at(row, col + 1) == t && at(row, col + 3) == t && at(row, col + 4) == t) {
        value += 5;
    }
    // True when the next two cells in the row and in the column share one type, so that type here
    // would complete a corner of five. Equal arms on all four sides give 4 x 4 = 16.
    auto corner = [&](int c1, int c2, int r1, int r2) {
        const int32_t u = at(row, c1);
        return at(row, c2) == u && at(r1, col) == u && at(r2, col) == u;
    };
    if (row >= 2) {
        if (col >= 2 && corner(col - 1, col - 2, row - 1, row - 2)) {
            value += 4;
        }
        if (col <= 5 && corner(col + 1, col + 2, row - 1, row - 2)) {
            value += 4;
        }
    }
    if (row >= 5) {
        return value;
    }
    if (col >= 2 && corner(col - 1, col - 2, row + 1, row + 2)) {
        value += 4;
    }
    if (col <= 5 && corner(col + 1, col + 2, row + 1, row + 2)) {
        value += 4;
    }
    return value;
}

bool canSwapTypes(const int32_t* types, int row1, int col1, int row2, int col2) {
    if (!isOnBoard(row1, col1) || !isOnBoard(row2, col2)) {
        return false;
    }
    const int first = cellIndex(row1, col1);
    const int second = cellIndex(row2, col2);
    if (types[first] == kEmptyCell || types[second] == kEmptyCell) {
        return false;
    }
    if (types[first] == kAnyColour || types[second] == kAnyColour) {
        return true;
    }
    // The swap is tried on a copy, so the caller's types stay unchanged; either end may complete
    // the line.
    int32_t swapped[kCells];
    std::memcpy(swapped, types, sizeof(swapped));
    swapped[first] = types[second];
    swapped[second] = types[first];
    return makesLineAt(swapped, row1, col1) || makesLineAt(swapped, row2, col2);
}

int trySwapScore(int row1, int col1, int row2, int col2, const BoardSnapshot& snapshot) {
    if (!isOnBoard(row1, col1) || !isOnBoard(row2, col2)) {
        return 0;
    }
    BoardSnapshot trial;
    clearForTrial(trial);
    copyBoardSnapshot(snapshot, trial);
    const int first = cellIndex(row1, col1);
    const int second = cellIndex(row2, col2);
    trial.types[first] = snapshot.types[second];
    trial.types[second] = snapshot.types[first];
    if (findCrushAt(row1, col1, trial, false, 0)) {
        completeMatch(trial, row1, col1);
    }
    // If the first search already took this cell into its match, it is visited and returns false,
    // so that match is not scored twice.
    if (findCrushAt(row2, col2, trial, false, 0)) {
        completeMatch(trial, row2, col2);
    }
    int score = 0;
    for (int i = 0; i < trial.matchCount; ++i) {
        score += getCrushScore(trial.matches[i], true);
    }
    return score;
}

// Tries each movable cell with the one above and the one to the right, which covers each
// neighbouring pair once, and stops at the first swap that scores.
bool hasPossibleMove(const int32_t* types, const bool* movable) {
    BoardSnapshot snapshot;
    std::memcpy(snapshot.types, types, sizeof(snapshot.types));
    // Locks are cleared because the movable flags decide here which cells may be swapped.
    std::memset(snapshot.locked, 0, sizeof(snapshot.locked));
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int index = cellIndex(row, col);
            if (!movable[index]) {
                continue;
            }
            const int above = cellIndex(row + 1, col);
            if (row < kRows - 1 && movable[above] && types[above] != types[index] &&
                trySwapScore(row, col, row + 1, col, snapshot) > 0) {
                return true;
            }
            // Relies on cellIndex numbering the cells of a row consecutively.
            const int right = index + 1;
            if (col < kColumns - 1 && movable[right] && types[right] != types[index] &&
                trySwapScore(row, col, row, col + 1, snapshot) > 0) {
                return true;
            }
        }
    }
    return false;
}

// Integer division splits 0..1023 into four blocks of 256: 255 gives colour 0, 256 gives 1 and
// 1023 gives 3.
int32_t randomEleType() {
    return randomInt(0, 1023) / 256;
}
