// The two icons trade places over 0.2 s; an invalid swap swings back over another 0.2 s and leaves the
// grid as it was. Then the board is checked for matches.
#pragma once

#include "board/StateMachine.h"

class CrushLayer;

class SwapAnimState : public State<CrushLayer> {
public:
    static constexpr float kSwapSeconds = 0.2f;
    /// The tag of the board's flow actions, which the settlement stops.
    static constexpr int kFlowActionTag = 9;

    static SwapAnimState* instance();

    void enter(CrushLayer* board) override;

private:
    SwapAnimState() = default;
};
