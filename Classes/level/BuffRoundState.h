// The buffs of the round, monsters' and party's, then the board waits for a touch again.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class BuffRoundState : public State<CrushLayer> {
public:
    static BuffRoundState* instance();

    void enter(CrushLayer* board) override;

private:
    BuffRoundState() = default;
};
