// The board looks for matches after a swap or a fall. After a matching swap one move is used, the
// icons and monsters wake and the crush begins; after an invalid one the board waits again; after a
// fall it crushes the new matches or hands the turn to the monsters.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class CheckCrushState : public State<CrushLayer> {
public:
    static CheckCrushState* instance();

    void enter(CrushLayer* board) override;

private:
    CheckCrushState() = default;
};
