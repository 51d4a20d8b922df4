// Waits until every character of the party has finished its attacks, then the monsters' turn.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class MonsterWaitState : public State<CrushLayer> {
public:
    static MonsterWaitState* instance();

    void enter(CrushLayer*) override {}
    void execute(CrushLayer* board) override;

private:
    MonsterWaitState() = default;
};
