/*
 * Collects, triggers the healers, crushes and then passes on to the refill state, waiting between
 * the steps only when there was something to show.
 */
#include "board/CrushAnimState.h"

#include "board/CreateAnimState.h"
#include "board/CrushLayer.h"

namespace {
constexpr float kCollectSeconds = 0.1f;
constexpr float kCrushSeconds = 0.5f;
} // namespace

CrushAnimState* CrushAnimState::instance() {
    static CrushAnimState* s_state = new CrushAnimState();
    return s_state;
}

void CrushAnimState::enter(CrushLayer* board) {
    // Both run whatever the first answers.
    const bool collected = board->removeCollected();
    const bool healed = board->triggerHealer();
    // With nothing collected or healed the crush starts after 0 s and lasts 0.5 s; otherwise it
    // starts after 0.1 s and lasts 0.6 s.
    const float wait = (collected || healed) ? kCollectSeconds : 0.0f;
    board->runFlow(wait, [board, wait] {
        if (board->doCrush()) {
            board->runFlow(wait + kCrushSeconds,
                           [board] { board->getStateMachine()->changeState(CreateAnimState::instance()); });
        } else {
            board->getStateMachine()->changeState(CreateAnimState::instance());
        }
    });
}
