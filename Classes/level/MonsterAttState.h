// The monsters' turn: the icons count a round, the active monsters act; on when the fall and every monster
// are done.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class MonsterAttState : public State<CrushLayer> {
public:
    static MonsterAttState* instance();

    void enter(CrushLayer* board) override;
    void execute(CrushLayer* board) override;

private:
    MonsterAttState() = default;
};
