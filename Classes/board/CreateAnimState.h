// Plans the refill of the emptied cells, then lets the icons fall.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class CreateAnimState : public State<CrushLayer> {
public:
    static CreateAnimState* instance();

    void enter(CrushLayer* board) override;

private:
    CreateAnimState() = default;
};
