// The refill after a quick-use item: unchecked, and back to waiting for a touch with no monster turn.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class ItemRoundState : public State<CrushLayer> {
public:
    static ItemRoundState* instance();

    void enter(CrushLayer* board) override;
    void execute(CrushLayer* board) override;

private:
    ItemRoundState() = default;
};
