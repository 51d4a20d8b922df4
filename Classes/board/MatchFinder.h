// Match finding and the swap test on a BoardSnapshot: the run finder, the scores of a match, the
// generator's value of near patterns, and whether a swap or any move would match. No icon is touched;
// the board layer fills the snapshots from its icons.
#pragma once

#include <cstdint>

#include "board/BoardSnapshot.h"

/// The run finder. Adds the cells of the match through (row, col) to the record at index match count
/// and answers whether the cell belongs to a match; the caller completes the record (completeMatch).
/// `joining` is the answer for a cell that turns out visited or no colour; `directions` 0 scans row and
/// column, 1 the row only, 2 the column only. Runs are scanned downwards (leftwards) first and their
/// cells handled bottom to top (left to right), which settles pivots and the cells one match takes from
/// another. False, touching nothing, once all records are in use.
bool findCrushAt(int row, int col, BoardSnapshot& snapshot, bool joining, int directions);

/// Completes the record findCrushAt has just filled from (row, col): its element is that cell's type,
/// a kind-0 match of 4 or more cells becomes kind 1, and the match count grows by one.
void completeMatch(BoardSnapshot& snapshot, int row, int col);

/// The match search of a whole board (the snapshot's types, locked flags and swapped cells; no match
/// yet). After a swap with the any-colour piece, record 0 holds exactly the two swapped cells (kind 3,
/// or 4 when either is locked) and blocks every run through them. Answers the match count.
int findBoardMatches(BoardSnapshot& snapshot);

/// The score of one record: kind 0 scores 2, kind 1 5 for four cells and 8 for more, kind 2 14, kind
/// 3 0 and kind 4 2; the generator's scores (plain false) are five times these.
int getCrushScore(const MatchRecord& record, bool plain);

/// The generator's value of a cell in a filled type table: 5 for each line of five with its middle
/// missing that starts at the cell (downwards, rightwards), 4 for each L corner the cell would complete
/// (the corner patterns do not look at the cell itself).
int getNearPatternValue(int row, int col, const int32_t* types);

/// Whether swapping the two cells of the type table (-2 an empty cell) makes a line of three at either
/// of them: false when either is empty, true when either holds the any-colour piece. Every type is
/// compared like a colour; locked flags play no part.
bool canSwapTypes(const int32_t* types, int row1, int col1, int row2, int col2);

/// The summed plain score of the matches that swapping the two cells' types would make through them,
/// on a copy of the snapshot's types and locked flags; 0 when none.
int trySwapScore(int row1, int col1, int row2, int col2, const BoardSnapshot& snapshot);

/// Whether some swap of a movable cell with the movable cell above it or to its right, of another
/// type, would score (trySwapScore above 0) on the type table, locked flags left out. The any-colour
/// piece starts no run itself: a swap with it counts only for the run the colour moved into its cell
/// makes.
bool hasPossibleMove(const int32_t* types, const bool* movable);

/// A colour 0..3, each with the same chance, from the game's random numbers.
int32_t randomEleType();
