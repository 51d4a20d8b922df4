/*
 * Moves a round's turn between the board and the driver's own state machine, parking the board in
 * OwnerTurnState while a driver state runs.
 */
#include "level/RoundDriver.h"

#include "board/CrushLayer.h"
#include "board/OwnerTurnState.h"

void RoundDriver::takeTurn(CrushLayer* board, State<RoundDriver>* state) {
    _board = board;
    // A board already parked is not parked again, so only the driver's state changes.
    if (StateMachine<CrushLayer>* boardTurn = board ? board->getStateMachine() : nullptr;
        boardTurn && !boardTurn->isInState(OwnerTurnState::instance())) {
        boardTurn->changeState(OwnerTurnState::instance());
    }
    _machine.changeState(state);
}

void RoundDriver::frame() {
    if (State<RoundDriver>* state = _machine.getCurrentState()) {
        state->execute(this);
    }
}

void RoundDriver::giveTurnBack() {
    // Cleared first, so frame() finds no state to run once the player's turn starts.
    _machine.changeState(nullptr);
    if (_board) {
        _board->startPlayerTurn();
    }
}
