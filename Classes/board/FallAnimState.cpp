/*
 * Starts the board's fall on entry, then polls it on each execute and moves to the match check
 * once it is done.
 */
#include "board/FallAnimState.h"

#include "board/CheckCrushState.h"
#include "board/CrushLayer.h"

FallAnimState* FallAnimState::instance() {
    static FallAnimState* s_state = new FallAnimState();
    return s_state;
}

void FallAnimState::enter(CrushLayer* board) {
    board->doFall();
}

void FallAnimState::execute(CrushLayer* board) {
    if (board->isFallDone()) {
        board->getStateMachine()->changeState(CheckCrushState::instance());
    }
}
