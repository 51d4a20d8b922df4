/*
 * Runs what follows the board's turn as states of a RoundDriver, and settles a finished fight.
 * Waiting for the party leads to the monsters' turn, and that to the buff countdown, which gives
 * the turn back to the board after a short delay. SettleState stands apart from this chain: it
 * holds the saves, books the outcome and ends in a delayed sequence that shows the result and
 * commits. Each state is one shared instance, so what belongs to a round is reached through the
 * driver, its board and the singletons.
 */
#include <cstdio>
#include <functional>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "ground/PlatformBridge.h"
#include "level/BoardGuide.h"
#include "level/BuffRoundState.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/RoundDriver.h"
#include "level/RoundSceneListener.h"
#include "level/SettleState.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/RewardItem.h"

using namespace tessel;

namespace {

constexpr int kMonsterTrigger = 2;
constexpr int kWinsAchievement = 3;
constexpr int kWinsMagpieTask = 5;
constexpr int kExpDungeon = 1;
constexpr int kEquipDungeon = 2;
constexpr int kRewardZOrder = 10;

constexpr float kBuffSeconds = 0.5f;
constexpr float kSettleWalkDelay = 1.0f;
constexpr float kSettleResultDelay = 0.5f;

void changeTo(RoundDriver* round, State<RoundDriver>* state) {
    round->getStateMachine()->changeState(state);
}

// True only if the guide object exists too, so callers may use BoardGuide::getInstance() without a
// null check of their own.
bool inGuideFight() {
    GameLayer* level = GameLayer::getInstance();
    return level && level->isGuideFight() && BoardGuide::getInstance();
}

} // namespace

MonsterWaitState* MonsterWaitState::instance() {
    static MonsterWaitState* s_state = new MonsterWaitState();
    return s_state;
}

void MonsterWaitState::execute(RoundDriver* round) {
    Player* party = Player::getInstance();
    // Asked again on each frame until the party is ready. Without a party there is nothing to wait
    // for, and the monsters act at once.
    if (!party || party->allReady()) {
        changeTo(round, MonsterAttState::instance());
    }
}

MonsterAttState* MonsterAttState::instance() {
    static MonsterAttState* s_state = new MonsterAttState();
    return s_state;
}

void MonsterAttState::enter(RoundDriver* round) {
    CrushLayer* board = round->getBoard();
    if (inGuideFight()) {
        BoardGuide::getInstance()->tryStartStep(kMonsterTrigger);
    }
    bool emptied = false;
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            EleIcon* icon = board->getEleIcon(row, col);
            // Only counting icons are ticked, once per round. A true answer means the icon's cell
            // is to be emptied.
            if (icon && icon->isCounting() && icon->tickRound()) {
                board->setEleIcon(row, col, nullptr);
                emptied = true;
            }
        }
    }
    // Refilled once after the whole sweep: a refill inside the loops could put new icons into
    // cells still to be visited, and they would be ticked in the round they arrived.
    if (emptied) {
        board->refill();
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
    // The overlay and the party's defence are needed only against monsters that act. With none
    // active the board stays as it is and execute() passes the round on.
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

void MonsterAttState::execute(RoundDriver* round) {
    // Polled each frame: the icons must have landed before the monsters are looked at, so a refill
    // made in enter() is finished before the buffs count down.
    if (!round->getBoard()->isFallDone()) {
        return;
    }
    if (FightLayer* field = FightLayer::getInstance()) {
        // One busy monster holds the round. Without a field, or with an empty list, nothing holds
        // it.
        for (Monster* monster : field->getMonsters()) {
            if (!monster->isIdle()) {
                return;
            }
        }
    }
    // Closes the guide step that enter() tried to start, with the same trigger, before the next
    // state begins.
    if (inGuideFight()) {
        BoardGuide::getInstance()->tryEndStep(kMonsterTrigger);
    }
    changeTo(round, BuffRoundState::instance());
}

BuffRoundState* BuffRoundState::instance() {
    static BuffRoundState* s_state = new BuffRoundState();
    return s_state;
}

void BuffRoundState::enter(RoundDriver* round) {
    CrushLayer* board = round->getBoard();
    if (FightLayer* field = FightLayer::getInstance()) {
        auto& monsters = field->getMonsters();
        // Goes from the last monster to the first, so that one leaving the list during its tick
        // does not shift those still to come: of three, losing index 2 leaves 1 and 0 in place.
        for (ssize_t i = monsters.size() - 1; i >= 0; --i) {
            if (monsters.at(i)->isActive()) {
                monsters.at(i)->tickBuffs();
            }
        }
    }
    if (Player* party = Player::getInstance()) {
        // Called even when no monster acted and startDefence() was skipped this round.
        party->endDefence();
        party->tickBuffs();
    }
    // The callback keeps round and board as plain pointers, so both must still exist when the half
    // second is over. The fight field and the level are looked up again instead.
    board->runFlow(kBuffSeconds, [round, board] {
        // Comes before the phase check, so the board gets its turn back even when the party is
        // moving on and no new round starts here.
        round->giveTurnBack();
        FightLayer* field = FightLayer::getInstance();
        if (!field || field->getPhase() != FightLayer::kPhaseFighting) {
            return; // the party moves on: the fight field lifts the overlay when the next group stands
        }
        if (LayerColor* overlay = board->getOverlay()) {
            overlay->setVisible(false);
        }
        field->startRound(1);
        GameLayer* level = GameLayer::getInstance();
        // Started only after the turn is back, so the wait for the buffs does not count against
        // the player's time.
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
    // Two numbers of 11 characters each would need 30 bytes with the prefix, the separator and the
    // terminator, so no name is cut. Stage 12 gives "stage_2_12" in hard mode and "stage_12" in
    // endless mode.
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

// The pointer must lead to at least four counts. Counts of 6, 2, 0 and 0 sum to 8 and give shares
// of 0.75, 0.25, 0 and 0.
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

void SettleState::enter(RoundDriver* round) {
    CrushLayer* board = round->getBoard();
    // From here to the result screen every save is part of the fight's outcome, committed whole there.
    UserData::getInstance()->holdSaves();
    // A flow left running on the board could still call back and hand the turn to the player in
    // the middle of the settlement.
    board->stopAllActionsByTag(SwapAnimState::kFlowActionTag);
    FightLayer* field = FightLayer::getInstance();
    // Without a field the result is 0.
    const int result = field ? field->getResult() : 0;
    const bool won = result == FightLayer::kResultWon;
    GameLayer* level = GameLayer::getInstance();
    const int mode = level ? level->getFightMode() : 0;
    const int stageId = level ? level->getStageId() : 0;
    FightSceneListener& scene = FightSceneListener::current();
    const int dungeonId = mode == kDungeonMode ? scene.dungeonIndex() : 0;
    const std::string name = levelName(mode, stageId, dungeonId);
    if (won) {
        levelWinHook(name);
        // Endless and dungeon wins still reach levelWinHook(), but count for neither the
        // achievement nor the magpie task.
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
    const bool boss = scene.isBossStage(stageId);
    ParamMgr* params = ParamMgr::getInstance();
    // Boss stages leave the credit alone; on others a win passes 1 and a loss 0.
    if (!boss && params) {
        params->changeReliveCredit(won ? 1 : 0);
    }
    int exp = field ? field->getFightExp() : 0;
    if (won && mode == kDungeonMode && field && params) {
        const int index = scene.dungeonIndex();
        RewardList rewards;
        const int32_t row = index == kEquipDungeon ? randomInt(0, 4) : 0; // only the equipment draws
        const int32_t amount =
            dungeonReward(index, *field->getStandardTeam(), params->getInstanceReward(index), row, rewards);
        // The experience dungeon pays through the result screen: 200 from the fight and an amount
        // of 300 show as 500. Other dungeons show their rewards in a popup.
        if (index == kExpDungeon) {
            exp += amount;
        } else if (!rewards.empty()) {
            if (PopRewardLayer* popup = PopRewardLayer::create(rewards, 0)) {
                if (Node* parent = PopRewardLayer::popupParent()) {
                    parent->addChildWithZ(popup, kRewardZOrder);
                }
            }
        }
    }
    board->setVisible(false);
    if (field) {
        field->endFight();
    }
    // Taken now and captured by value, so the result screen shows the counts as they stood when
    // the fight was settled.
    const std::array<float, 4> shares = colourShares(board->getCrushedCounts());
    // The delays add up: the party walks after 1 second and the result shows after 1.5. The
    // sequence runs on the hidden board, which therefore has to stay until the end for the held
    // saves to be committed here.
    board->runAction(Sequence::create(DelayTime::create(kSettleWalkDelay), CallFunc::create([won] {
                                          if (Player* party = Player::getInstance()) {
                                              party->moveToSettlePos(won);
                                          }
                                      }),
                                      DelayTime::create(kSettleResultDelay),
                                      CallFunc::create([won, exp, shares] {
                                          RoundSceneListener::current().showResult(won, exp, 0, shares);
                                          if (GameLayer* level = GameLayer::getInstance()) {
                                              level->endFight();
                                          }
                                          // The result committed the outcome; without one it lands here.
                                          UserData::getInstance()->commitHeldSaves();
                                      })));
}
