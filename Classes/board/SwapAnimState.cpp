/*
 * Animates the swap of the board's first and second cell and then moves the board on to
 * CheckCrushState. canSwap picks one of two courses: a single leg with the grid swapped, or out
 * and back with the grid left alone. The hand-over waits in an action on the board, so the
 * singleton stores nothing about the swap.
 */
#include "board/SwapAnimState.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "board/BoardListener.h"
#include "board/CheckCrushState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"

using namespace tessel;

SwapAnimState* SwapAnimState::instance() {
    static SwapAnimState* s_state = new SwapAnimState();
    return s_state;
}

void SwapAnimState::enter(CrushLayer* board) {
    const BoardCell first = board->getFirstCell();
    const BoardCell second = board->getSecondCell();
    EleIcon* a = board->getEleIcon(first.row, first.col);
    EleIcon* b = board->getEleIcon(second.row, second.col);
    board->getListener().onSwapStarted();
    const bool valid = board->canSwap();
    if (a) {
        a->moveToCell(-1, second.row, second.col, 0.0f, kSwapSeconds);
    }
    float wait = kSwapSeconds;
    if (valid) {
        if (b) {
            b->moveToCell(-1, first.row, first.col, 0.0f, kSwapSeconds);
        }
        // The grid changes right away, while the icons are still on their way.
        board->swapIcons();
    } else {
        if (a) {
            a->moveToCell(-1, first.row, first.col, kSwapSeconds, kSwapSeconds);
        }
        if (b) {
            b->moveToCell(-1, first.row, first.col, 0.0f, kSwapSeconds);
            b->moveToCell(-1, second.row, second.col, kSwapSeconds, kSwapSeconds);
        }
        // Both legs take 0.2 s, so the check starts after 0.4 s.
        wait = 2.0f * kSwapSeconds;
    }
    Action* flow = Sequence::create(DelayTime::create(wait), CallFunc::create([board] {
                                        board->getStateMachine()->changeState(CheckCrushState::instance());
                                    }));
    flow->setTag(kFlowActionTag);
    board->runAction(flow);
}
