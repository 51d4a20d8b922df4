/*
 * Resets a board snapshot to its state without swap or match, and copies the two cell tables the
 * search works on.
 */
#include "board/BoardSnapshot.h"

#include <cstring>

void clearBoardSnapshot(BoardSnapshot& snapshot) {
    std::memset(&snapshot, 0, sizeof(snapshot));
    // Zero is a real row and column, so -1 has to stand for none.
    snapshot.firstRow = snapshot.firstCol = -1;
    snapshot.secondRow = snapshot.secondCol = -1;
    for (int32_t& owner : snapshot.matchOfCell) {
        owner = -1;
    }
}

void copyBoardSnapshot(const BoardSnapshot& from, BoardSnapshot& to) {
    std::memcpy(to.types, from.types, sizeof(to.types));
    std::memcpy(to.locked, from.locked, sizeof(to.locked));
}
