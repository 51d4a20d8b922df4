// The buffs of the round, monsters' and party's, then the board waits for a touch again.
#pragma once

#include "board/StateMachine.h"

class RoundDriver;

class BuffRoundState : public State<RoundDriver> {
public:
    static BuffRoundState* instance();

    void enter(RoundDriver* round) override;

private:
    BuffRoundState() = default;
};
