// The round state that crushes the matches the check found. The crush itself and the refill after it
// come with the round states' own work; until then the board rests here after a match.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class CrushAnimState : public State<CrushLayer> {
public:
    static CrushAnimState* instance();

    void enter(CrushLayer*) override {}

private:
    CrushAnimState() = default;
};
