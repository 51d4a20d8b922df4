#include <cstdio>
#include <functional>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "board/BoardGuide.h"
#include "board/CheckCrushState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitTouchState.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightHooks.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "ground/PlatformBridge.h"
#include "level/BuffRoundState.h"
#include "level/CreateAnimState.h"
#include "level/CrushAnimState.h"
#include "level/FallAnimState.h"
#include "level/GameLayer.h"
#include "level/ItemRoundState.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/RoundHooks.h"
#include "level/SettleState.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/RewardItem.h"

using namespace tessel;

namespace {

constexpr int kEndlessMode = 1;
constexpr int kHardMode = 2;
constexpr int kDungeonMode = 3;
constexpr int kFightingPhase = 3;
constexpr int kResultWon = 2;
constexpr int kMonsterTrigger = 2;
constexpr int kWinsAchievement = 3;
constexpr int kWinsMagpieTask = 5;
constexpr int kExpDungeon = 1;
constexpr int kEquipDungeon = 2;
constexpr int kRewardZOrder = 10;

constexpr float kCollectSeconds = 0.1f;
constexpr float kCrushSeconds = 0.5f;
constexpr float kPlanSeconds = 0.3f;
constexpr float kBuffSeconds = 0.5f;
constexpr float kSettleWalkDelay = 1.0f;
constexpr float kSettleResultDelay = 0.5f;

/// Runs the call after the delay on the board, tagged as the flow (the settlement stops it).
void afterDelay(CrushLayer* board, float seconds, std::function<void()> call) {
    Action* flow = Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
    flow->setTag(SwapAnimState::kFlowActionTag);
    board->runAction(flow);
}

void changeTo(CrushLayer* board, State<CrushLayer>* state) {
    board->getStateMachine()->changeState(state);
}

/// Match count 0, the refill planned and the fall started (the fall-done flag ends it).
void refill(CrushLayer* board) {
    board->setMatchCount(0);
    board->planRefill();
    board->doFall();
}

bool inGuideFight() {
    GameLayer* level = GameLayer::getInstance();
    return level && level->isGuideFight() && BoardGuide::getInstance();
}

} // namespace

CrushAnimState* CrushAnimState::instance() {
    static CrushAnimState* s_state = new CrushAnimState();
    return s_state;
}

void CrushAnimState::enter(CrushLayer* board) {
    // Both run whatever the first answers.
    const bool collected = board->removeCollected();
    const bool healed = board->triggerHealer();
    const float wait = (collected || healed) ? kCollectSeconds : 0.0f;
    afterDelay(board, wait, [board, wait] {
        if (board->doCrush()) {
            afterDelay(board, wait + kCrushSeconds,
                       [board] { changeTo(board, CreateAnimState::instance()); });
        } else {
            changeTo(board, CreateAnimState::instance());
        }
    });
}

CreateAnimState* CreateAnimState::instance() {
    static CreateAnimState* s_state = new CreateAnimState();
    return s_state;
}

void CreateAnimState::enter(CrushLayer* board) {
    board->planRefill();
    afterDelay(board, kPlanSeconds, [board] { changeTo(board, FallAnimState::instance()); });
}

FallAnimState* FallAnimState::instance() {
    static FallAnimState* s_state = new FallAnimState();
    return s_state;
}

void FallAnimState::enter(CrushLayer* board) {
    board->doFall();
}

void FallAnimState::execute(CrushLayer* board) {
    if (board->isFallDone()) {
        changeTo(board, CheckCrushState::instance());
    }
}

ItemRoundState* ItemRoundState::instance() {
    static ItemRoundState* s_state = new ItemRoundState();
    return s_state;
}

void ItemRoundState::enter(CrushLayer* board) {
    if (board->needsFall()) {
        refill(board);
    }
}

void ItemRoundState::execute(CrushLayer* board) {
    if (board->isFallDone()) {
        changeTo(board, WaitTouchState::instance());
    }
}

MonsterWaitState* MonsterWaitState::instance() {
    static MonsterWaitState* s_state = new MonsterWaitState();
    return s_state;
}

void MonsterWaitState::execute(CrushLayer* board) {
    Player* party = Player::getInstance();
    if (!party || party->allReady()) {
        changeTo(board, MonsterAttState::instance());
    }
}

MonsterAttState* MonsterAttState::instance() {
    static MonsterAttState* s_state = new MonsterAttState();
    return s_state;
}

void MonsterAttState::enter(CrushLayer* board) {
    if (inGuideFight()) {
        BoardGuide::getInstance()->tryStartStep(kMonsterTrigger);
    }
    bool emptied = false;
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            EleIcon* icon = board->getEleIcon(row, col);
            if (icon && icon->isCounting() && icon->tickRound()) {
                board->setEleIcon(row, col, nullptr);
                emptied = true;
            }
        }
    }
    if (emptied) {
        refill(board);
    }
    bool acted = false;
    if (FightLayer* field = FightLayer::getInstance()) {
        for (Monster* monster : field->getMonsters()) {
            if (monster->isActive()) {
                monster->doRound();
                acted = true;
            }
        }
    }
    if (acted) {
        if (LayerColor* overlay = board->getOverlay()) {
            overlay->setVisible(true);
        }
        if (Player* party = Player::getInstance()) {
            party->startDefence();
        }
    }
    if (GameLayer* level = GameLayer::getInstance()) {
        level->resetCombo();
    }
}

void MonsterAttState::execute(CrushLayer* board) {
    if (!board->isFallDone()) {
        return;
    }
    if (FightLayer* field = FightLayer::getInstance()) {
        for (Monster* monster : field->getMonsters()) {
            if (!monster->isIdle()) {
                return;
            }
        }
    }
    if (inGuideFight()) {
        BoardGuide::getInstance()->tryEndStep(kMonsterTrigger);
    }
    changeTo(board, BuffRoundState::instance());
}

BuffRoundState* BuffRoundState::instance() {
    static BuffRoundState* s_state = new BuffRoundState();
    return s_state;
}

void BuffRoundState::enter(CrushLayer* board) {
    if (FightLayer* field = FightLayer::getInstance()) {
        auto& monsters = field->getMonsters();
        for (ssize_t i = monsters.size() - 1; i >= 0; --i) {
            if (monsters.at(i)->isActive()) {
                monsters.at(i)->tickBuffs();
            }
        }
    }
    if (Player* party = Player::getInstance()) {
        party->endDefence();
        party->tickBuffs();
    }
    afterDelay(board, kBuffSeconds, [board] {
        changeTo(board, WaitTouchState::instance());
        FightLayer* field = FightLayer::getInstance();
        if (!field || field->getPhase() != kFightingPhase) {
            return; // the party moves on: the fight field lifts the overlay when the next group stands
        }
        if (LayerColor* overlay = board->getOverlay()) {
            overlay->setVisible(false);
        }
        field->startRound(1);
        GameLayer* level = GameLayer::getInstance();
        if (level && level->getFightMode() == kEndlessMode) {
            level->startTurnTimer();
        }
    });
}

SettleState* SettleState::instance() {
    static SettleState* s_state = new SettleState();
    return s_state;
}

std::string SettleState::levelName(int mode, int stageId, int dungeonId) {
    char text[48];
    if (mode == kHardMode) {
        std::snprintf(text, sizeof text, "stage_%d_%d", kHardMode, stageId);
    } else if (mode == kDungeonMode) {
        std::snprintf(text, sizeof text, "stage_%d_%d", kDungeonMode, dungeonId);
    } else {
        std::snprintf(text, sizeof text, "stage_%d", stageId);
    }
    return text;
}

std::array<float, 4> SettleState::colourShares(const int32_t* crushedCounts) {
    float sum = 0.0f;
    for (int c = 0; c < 4; ++c) {
        sum += float(crushedCounts[c]);
    }
    std::array<float, 4> shares{};
    for (int c = 0; c < 4; ++c) {
        // Nothing crushed leaves the share undefined: the result screen gets an even split.
        shares[c] = sum > 0.0f ? float(crushedCounts[c]) / sum : 0.25f;
    }
    return shares;
}

void SettleState::enter(CrushLayer* board) {
    // From here to the result screen every save is part of the fight's outcome, committed whole there.
    UserData::getInstance()->holdSaves();
    board->stopAllActionsByTag(SwapAnimState::kFlowActionTag);
    FightLayer* field = FightLayer::getInstance();
    const int result = field ? field->getResult() : 0;
    const bool won = result == kResultWon;
    GameLayer* level = GameLayer::getInstance();
    const int mode = level ? level->getFightMode() : 0;
    const int stageId = level ? level->getStageId() : 0;
    RoundHooks& hooks = RoundHookSet::hooks();
    FightHooks& fightHooks = FightHookSet::hooks();
    const int dungeonId =
        mode == kDungeonMode && RoundHookSet::ready(hooks.dungeonId, "dungeonId") ? hooks.dungeonId() : 0;
    const std::string name = levelName(mode, stageId, dungeonId);
    if (won) {
        levelWinHook(name);
        if (mode != kEndlessMode && mode != kDungeonMode) {
            if (AchieveMgr* achievements = AchieveMgr::getInstance()) {
                achievements->addProgress(kWinsAchievement, 1, false);
            }
            if (MagPieMgr* magpie = MagPieMgr::getInstance()) {
                magpie->addTaskProgress(kWinsMagpieTask, 1);
            }
        }
    } else {
        levelLoseHook(name);
    }
    const bool boss =
        FightHookSet::ready(fightHooks.isBossStage, "isBossStage") && fightHooks.isBossStage(stageId);
    ParamMgr* params = ParamMgr::getInstance();
    if (!boss && params) {
        params->changeReliveCredit(won ? 1 : 0);
    }
    int exp = field ? field->getFightExp() : 0;
    if (won && mode == kDungeonMode && field && params) {
        const int index =
            FightHookSet::ready(fightHooks.dungeonIndex, "dungeonIndex") ? fightHooks.dungeonIndex() : 0;
        RewardList rewards;
        const int32_t row = index == kEquipDungeon ? randomInt(0, 4) : 0; // only the equipment draws
        const int32_t amount =
            dungeonReward(index, *field->getStandardTeam(), params->getInstanceReward(index), row, rewards);
        if (index == kExpDungeon) {
            exp += amount;
        } else if (!rewards.empty()) {
            if (PopRewardLayer* popup = PopRewardLayer::create(rewards, 0)) {
                if (Node* parent = RoundHookSet::rewardPopupParent()) {
                    parent->addChildWithZ(popup, kRewardZOrder);
                }
            }
        }
    }
    board->setVisible(false);
    if (field) {
        field->endFight();
    }
    const std::array<float, 4> shares = colourShares(board->getCrushedCounts());
    board->runAction(Sequence::create(DelayTime::create(kSettleWalkDelay), CallFunc::create([won] {
                                          if (Player* party = Player::getInstance()) {
                                              party->moveToSettlePos(won);
                                          }
                                      }),
                                      DelayTime::create(kSettleResultDelay),
                                      CallFunc::create([won, exp, shares] {
                                          RoundHooks& later = RoundHookSet::hooks();
                                          if (RoundHookSet::ready(later.showResult, "showResult")) {
                                              later.showResult(won, exp, 0, shares);
                                          }
                                          if (RoundHookSet::ready(later.endLevelFight, "endLevelFight")) {
                                              later.endLevelFight();
                                          }
                                          // The result committed the outcome; without one it lands here.
                                          UserData::getInstance()->commitHeldSaves();
                                      })));
}
