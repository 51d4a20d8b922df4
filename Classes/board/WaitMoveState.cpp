/*
 * Turns touch events into a swap, a dropped selection or a return to WaitTouchState, while the
 * first cell holds the selected icon. Changes go to the board alone; the state keeps no data of
 * its own. Other event names are ignored.
 */
#include "board/WaitMoveState.h"

#include "base/EventCustom.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitTouchState.h"
#include "platform/Touch.h"

using namespace tessel;

WaitMoveState* WaitMoveState::instance() {
    static WaitMoveState* s_state = new WaitMoveState();
    return s_state;
}

void WaitMoveState::onMessage(CrushLayer* board, EventCustom* event) {
    const std::string& name = event->getEventName();
    if (name == kBoardTouchEnded || name == kBoardTouchCancelled) {
        // The first cell stays set, so the next touch on a neighbour can swap with it.
        board->getStateMachine()->changeState(WaitTouchState::instance());
        return;
    }
    if (name != kBoardTouchMoved) {
        return;
    }
    const BoardCell first = board->getFirstCell();
    auto* touch = static_cast<Touch*>(event->getUserData());
    const BoardCell target = touch ? board->getCellAtPosition(touch->getLocation()) : BoardCell{};
    EleIcon* targetIcon = target.isSet() ? board->getEleIcon(target.row, target.col) : nullptr;
    EleIcon* selected = board->getEleIcon(first.row, first.col);
    if (target.isSet() && CrushLayer::isEleMovable(targetIcon)) {
        if (target.isAdjacentTo(first)) {
            if (selected) {
                selected->unselect();
            }
            board->setSecondCell(target);
            board->getStateMachine()->changeState(SwapAnimState::instance());
        }
        // Over a movable icon that is not adjacent, the selection is kept and the drag goes on.
        return;
    }
    if (selected) {
        selected->unselect();
    }
    board->setFirstCell({-1, first.col});
    board->getStateMachine()->changeState(WaitTouchState::instance());
}
