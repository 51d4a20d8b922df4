/*
 * Runs the match check once on entry and chooses the next state from its result, telling a swap
 * from a fall by whether a first cell is set.
 */
#include "board/CheckCrushState.h"

#include "board/BoardListener.h"
#include "board/CrushAnimState.h"
#include "board/CrushLayer.h"
#include "board/WaitTouchState.h"

CheckCrushState* CheckCrushState::instance() {
    static CheckCrushState* s_state = new CheckCrushState();
    return s_state;
}

void CheckCrushState::enter(CrushLayer* board) {
    const int firstRow = board->getFirstCell().row;
    const bool matched = board->checkCrush();
    StateMachine<CrushLayer>* machine = board->getStateMachine();
    if (firstRow == -1) {
        if (matched) {
            machine->changeState(CrushAnimState::instance());
        } else {
            board->endTurn();
        }
        return;
    }
    // Clearing the pair makes the check that follows the coming fall count as one without a swap;
    // the row was read above for that reason.
    board->setFirstCell({-1, -1});
    board->setSecondCell({-1, -1});
    if (!matched) {
        machine->changeState(WaitTouchState::instance());
        return;
    }
    BoardListener& owner = board->getListener();
    owner.onMoveUsed();
    board->activateAll();
    machine->changeState(CrushAnimState::instance());
    owner.onSwapCrushing();
}
