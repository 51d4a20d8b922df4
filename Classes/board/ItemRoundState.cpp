/*
 * Refills on entry only if the board needs a fall; execute waits for the fall to end, then starts
 * the player's turn.
 */
#include "board/ItemRoundState.h"

#include "board/CrushLayer.h"
#include "board/WaitTouchState.h"

ItemRoundState* ItemRoundState::instance() {
    static ItemRoundState* s_state = new ItemRoundState();
    return s_state;
}

void ItemRoundState::enter(CrushLayer* board) {
    if (board->needsFall()) {
        board->refill();
    }
}

void ItemRoundState::execute(CrushLayer* board) {
    if (board->isFallDone()) {
        board->startPlayerTurn();
    }
}
