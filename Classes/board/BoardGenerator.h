// Chooses the element types of a new board, or of the icons that drop in after a crush: many random
// candidates, each scored by the matches, near patterns and best moves its new icons make, and the
// weakest taken, so a board starts without matches and with few strong moves.
#pragma once

#include <cstdint>

/// Fills every -1 of `types` (56 cells, row * 8 + col; -2 an empty cell) and changes nothing else.
/// `candidateCount` candidates are drawn (each new cell a random colour, or the slate 14 when
/// `tutorialFight`), scored, and ordered lowest score first, ties in drawing order; the candidate at
/// position `pickFrom` is taken, or at a random position of pickFrom..pickTo when pickTo > pickFrom.
/// A count below 1 changes nothing; a position outside the candidates takes the nearest one (logged).
void generateBoard(int32_t* types, const int32_t* locked, int candidateCount, int pickFrom, int pickTo,
                   bool tutorialFight);

/// The score by which generateBoard orders its candidates, for a filled table whose generated cells
/// are marked: five times the plain score of the matches the generated cells make, plus the near
/// patterns of every cell, plus the three best swaps of generated cells weighted 1.0, 0.9 and 0.8.
int scoreBoardCandidate(const int32_t* types, const int32_t* locked, const bool* generated);
