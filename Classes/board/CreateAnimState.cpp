/*
 * Plans the refill on entry and, after a short timed wait on the board, moves on to the fall
 * state.
 */
#include "board/CreateAnimState.h"

#include "board/CrushLayer.h"
#include "board/FallAnimState.h"

namespace {
constexpr float kPlanSeconds = 0.3f;
} // namespace

CreateAnimState* CreateAnimState::instance() {
    static CreateAnimState* s_state = new CreateAnimState();
    return s_state;
}

void CreateAnimState::enter(CrushLayer* board) {
    board->planRefill();
    board->runFlow(kPlanSeconds,
                   [board] { board->getStateMachine()->changeState(FallAnimState::instance()); });
}
