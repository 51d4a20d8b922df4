// Crushes the matches the check found (after collecting the bottom row's specials and the healer icons), then
// plans the refill.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class CrushAnimState : public State<CrushLayer> {
public:
    static CrushAnimState* instance();

    void enter(CrushLayer* board) override;

private:
    CrushAnimState() = default;
};
