// The board waits for a touch: a tap selects a movable icon, a tap on a neighbour of the selected one
// swaps them. Entering it enables the item buttons and, on a board without moves, tells the player
// once per run of such turns.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class WaitTouchState : public State<CrushLayer> {
public:
    static WaitTouchState* instance();

    void enter(CrushLayer* board) override;
    void onMessage(CrushLayer* board, tessel::EventCustom* event) override;

private:
    WaitTouchState() = default;

    bool _tipAllowed = true;
};
