// The part of a round that follows the board's: the party finishes its attacks, the monsters act, the
// buffs count down and the board gets the turn back; or the fight is settled. The level screen owns
// one; the board hands it the turn (and its frames) and the driver runs its states on them.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class RoundDriver {
public:
    RoundDriver() = default;
    RoundDriver(const RoundDriver&) = delete;
    RoundDriver& operator=(const RoundDriver&) = delete;

    /// Takes the turn from the board, which then waits for the driver, and enters the state.
    void takeTurn(CrushLayer* board, State<RoundDriver>* state);
    /// One frame of the current state (the board's frame while the driver has the turn).
    void frame();
    /// Hands the turn back: the board waits for a touch.
    void giveTurnBack();

    /// The board whose turn the driver has (not retained: the driver has it only while it exists).
    CrushLayer* getBoard() const { return _board; }
    StateMachine<RoundDriver>* getStateMachine() { return &_machine; }
    State<RoundDriver>* getCurrentState() const { return _machine.getCurrentState(); }

private:
    CrushLayer* _board = nullptr;
    StateMachine<RoundDriver> _machine{this};
};
