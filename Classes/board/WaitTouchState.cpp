/*
 * Handles the board's idle phase: entering looks for a possible move and deals with a board that
 * has none, and a touch then selects, swaps or deselects. The first cell carries the selection
 * between this state and WaitMoveState, which takes over once an icon is selected. A second touch
 * on a neighbour goes straight to SwapAnimState.
 */
#include "board/WaitTouchState.h"

#include "base/EventCustom.h"
#include "board/BoardListener.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitMoveState.h"
#include "platform/Touch.h"

using namespace tessel;

namespace {
constexpr float kNoMoveTipSeconds = 4.0f;
} // namespace

WaitTouchState* WaitTouchState::instance() {
    static WaitTouchState* s_state = new WaitTouchState();
    return s_state;
}

void WaitTouchState::enter(CrushLayer* board) {
    BoardListener& owner = board->getListener();
    const bool tutorial = owner.isTutorial();
    owner.onWaitingForTouch();
    if (board->hasPossibleMove()) {
        _tipAllowed = true;
        return;
    }
    if (_tipAllowed && !tutorial) {
        owner.sayTip("guide_tip_6", kNoMoveTipSeconds);
    }
    // Cleared in the tutorial too, where no tip is shown; the next entry with a move sets it
    // again. The flag sits in the singleton, so it outlives a single board.
    _tipAllowed = false;
    // A stuck board would stay stuck until a monster or an item changes it: outside the tutorial,
    // whose boards are laid out on purpose, the free colour icons take new colours until a move exists.
    if (!tutorial) {
        board->refreshStuckBoard();
    }
}

void WaitTouchState::onMessage(CrushLayer* board, EventCustom* event) {
    if (event->getEventName() != kBoardTouchBegin) {
        return;
    }
    const BoardCell first = board->getFirstCell();
    auto* touch = static_cast<Touch*>(event->getUserData());
    const BoardCell target = touch ? board->getCellAtPosition(touch->getLocation()) : BoardCell{};
    EleIcon* targetIcon = target.isSet() ? board->getEleIcon(target.row, target.col) : nullptr;
    if (target.isSet() && CrushLayer::isEleMovable(targetIcon)) {
        if (first.isSet()) {
            if (EleIcon* selected = board->getEleIcon(first.row, first.col)) {
                selected->unselect();
            }
            if (target.isAdjacentTo(first)) {
                board->setSecondCell(target);
                board->getStateMachine()->changeState(SwapAnimState::instance());
                return;
            }
        }
        // Reached with nothing selected, or when the touched icon is not adjacent to the selected
        // one and replaces it.
        board->setFirstCell(target);
        targetIcon->select();
        board->getStateMachine()->changeState(WaitMoveState::instance());
        return;
    }
    if (first.isSet()) {
        if (EleIcon* selected = board->getEleIcon(first.row, first.col)) {
            selected->unselect();
        }
    }
    board->setFirstCell({-1, first.col});
}
