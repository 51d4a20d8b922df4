// Waits until every character of the party has finished its attacks, then the monsters' turn.
#pragma once

#include "board/StateMachine.h"

class RoundDriver;

class MonsterWaitState : public State<RoundDriver> {
public:
    static MonsterWaitState* instance();

    void enter(RoundDriver*) override {}
    void execute(RoundDriver* round) override;

private:
    MonsterWaitState() = default;
};
