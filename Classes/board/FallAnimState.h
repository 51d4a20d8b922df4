// The icons fall; when they land the board checks again, so a cascade costs no move and no monster turn.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class FallAnimState : public State<CrushLayer> {
public:
    static FallAnimState* instance();

    void enter(CrushLayer* board) override;
    void execute(CrushLayer* board) override;

private:
    FallAnimState() = default;
};
