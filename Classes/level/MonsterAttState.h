// The monsters' turn: the icons count a round, the active monsters act; on when the fall and every monster
// are done.
#pragma once

#include "board/StateMachine.h"

class RoundDriver;

class MonsterAttState : public State<RoundDriver> {
public:
    static MonsterAttState* instance();

    void enter(RoundDriver* round) override;
    void execute(RoundDriver* round) override;

private:
    MonsterAttState() = default;
};
