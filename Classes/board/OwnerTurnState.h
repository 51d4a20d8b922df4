// The board has handed the turn to its owner (the monsters' turn, the settlement): it takes no touch
// and gives the owner its frames until the owner hands the turn back (CrushLayer::startPlayerTurn).
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class OwnerTurnState : public State<CrushLayer> {
public:
    static OwnerTurnState* instance();

    void enter(CrushLayer*) override {}
    void execute(CrushLayer* board) override;

private:
    OwnerTurnState() = default;
};
