#include "board/CheckCrushState.h"

#include "board/CrushAnimState.h"
#include "board/CrushLayer.h"
#include "board/WaitTouchState.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "level/BoardGuide.h"
#include "level/GameLayer.h"
#include "level/MonsterWaitState.h"

namespace {
constexpr int kMovesMission = -1;
constexpr int kTurnTrigger = 1;
} // namespace

CheckCrushState* CheckCrushState::instance() {
    static CheckCrushState* s_state = new CheckCrushState();
    return s_state;
}

void CheckCrushState::enter(CrushLayer* board) {
    const int firstRow = board->getFirstCell().row;
    const bool matched = board->checkCrush();
    StateMachine<CrushLayer>* machine = board->getStateMachine();
    if (firstRow == -1) {
        if (matched) {
            machine->changeState(CrushAnimState::instance());
        } else {
            machine->changeState(MonsterWaitState::instance());
        }
        return;
    }
    board->setFirstCell({-1, -1});
    board->setSecondCell({-1, -1});
    if (!matched) {
        machine->changeState(WaitTouchState::instance());
        return;
    }
    GameLayer* level = GameLayer::getInstance();
    const int mode = level ? level->getFightMode() : 0;
    if (mode == kDungeonMode) {
        if (Player* party = Player::getInstance()) {
            if (Role* first = party->getRole(0)) {
                first->hideDialog();
            }
        }
    }
    if (FightLayer* field = FightLayer::getInstance()) {
        field->addMissionProgress(kMovesMission, 1);
    }
    board->activateAll();
    machine->changeState(CrushAnimState::instance());
    if (level && level->isGuideFight()) {
        if (BoardGuide* guide = BoardGuide::getInstance()) {
            guide->tryEndStep(kTurnTrigger);
        }
    }
    if (level && mode == kEndlessMode) {
        level->stopTurnTimer();
    }
}
