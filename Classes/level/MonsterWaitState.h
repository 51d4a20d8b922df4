// The round state that waits for the party's attacks before the monsters' turn. The party and the
// monsters' turn come with the round states' own work; until then the board rests here after a fall.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class MonsterWaitState : public State<CrushLayer> {
public:
    static MonsterWaitState* instance();

    void enter(CrushLayer*) override {}

private:
    MonsterWaitState() = default;
};
