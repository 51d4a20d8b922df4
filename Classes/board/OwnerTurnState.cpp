/*
 * Passes the board's frames on to its listener for as long as this state is current.
 */
#include "board/OwnerTurnState.h"

#include "board/BoardListener.h"
#include "board/CrushLayer.h"

OwnerTurnState* OwnerTurnState::instance() {
    static OwnerTurnState* s_state = new OwnerTurnState();
    return s_state;
}

void OwnerTurnState::execute(CrushLayer* board) {
    board->getListener().onOwnerTurnFrame(*board);
}
