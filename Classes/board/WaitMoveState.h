// A finger rests on the selected icon: dragging it into a neighbour swaps, dragging it off the board
// or onto an unmovable icon drops the selection, lifting it keeps the selection for a second tap.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class WaitMoveState : public State<CrushLayer> {
public:
    static WaitMoveState* instance();

    void enter(CrushLayer*) override {}
    void onMessage(CrushLayer* board, tessel::EventCustom* event) override;

private:
    WaitMoveState() = default;
};
