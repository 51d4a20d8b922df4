/*
 * Keeps the score of the daily activities and hands out its rewards. Progress is written straight
 * into the save record's counters, and score and reward states are worked out from them at each
 * query, so there is no cached total to keep in step. The table of kinds ties each counter to its
 * target and points. Claiming goes through a pop-up on the main menu, and only the taken flags are
 * stored for it.
 */
#include "rewards/DayActivityMgr.h"

#include <algorithm>

#include "base/Log.h"
#include "base/Macros.h"
#include "data/SaveKeys.h"
#include "data/SaveRecord.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "rewards/BoxRules.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"

namespace {

struct KindRule {
    int32_t SaveRecord::*counter;
    int32_t target;
    int32_t points;
};

// The position in the table is the kind number callers pass, so reordering rows would credit the
// wrong activity. With every target met the score is 326, enough for the last threshold of 240.
const KindRule kKinds[DayActivityMgr::kKindCount] = {
    {&SaveRecord::dayPass, 10, 5},
    {&SaveRecord::dayWeaponUp, 5, 5},
    {&SaveRecord::dayUseItems, 5, 2},
    {&SaveRecord::daySpBoss, 3, 10},
    {&SaveRecord::dayTa, 5, 8},
    {&SaveRecord::dayBuyItem, 5, 3},
    {&SaveRecord::dayBgl, 3, 10},
    {&SaveRecord::dayOpenGoldBox, 3, 10},
    {&SaveRecord::dayGetTili, 3, 2},
    {&SaveRecord::dayBuyZuanshi, 3, 20},
    {&SaveRecord::dayDungeonTimes, 3, 10},
};

constexpr int32_t kStamina = -102;

void refreshRedPoint() {
    if (GameMenu* menu = GameMenu::current()) {
        menu->updateDayRedPoint();
    }
}

} // namespace

void DayActivityMgr::init() {
    for (int kind = 0; kind < kKindCount; ++kind) {
        // Until this has run the members are null and reading a counter through them is undefined,
        // which is why the constructor calls it.
        _counters[kind] = kKinds[kind].counter;
    }
}

bool DayActivityMgr::validKind(int kind) {
    TS_FAIL_IF(kind < 0 || kind >= kKindCount, false, "activity: kind %d is not 0..%d", kind, kKindCount - 1);
    return true;
}

// Does not check the kind: callers must have passed it through validKind or take it from a loop
// over the kinds.
int32_t DayActivityMgr::counter(int kind) const {
    return UserData::getInstance()->current().*_counters[kind];
}

void DayActivityMgr::addProgress(int kind, int32_t amount, bool save) {
    if (!validKind(kind)) {
        return;
    }
    UserData* data = UserData::getInstance();
    int32_t& value = data->current().*_counters[kind];
    // The counter may run past the target; the limit is applied on reading, in getTaskProgress.
    value = addSaturating(value, amount);
    if (save) {
        data->saveAll(true);
    }
    refreshRedPoint();
}

int32_t DayActivityMgr::getTaskProgress(int kind) const {
    return validKind(kind) ? std::clamp(counter(kind), 0, kKinds[kind].target) : 0;
}

int32_t DayActivityMgr::getTaskScore(int kind) const {
    // Twelve counted actions of kind 0 are held to its target of 10 and score 10 * 5 = 50.
    return validKind(kind) ? getTaskProgress(kind) * kKinds[kind].points : 0;
}

int32_t DayActivityMgr::getTaskTarget(int kind) const {
    return validKind(kind) ? kKinds[kind].target : 0;
}

int32_t DayActivityMgr::getTotalScore() const {
    int32_t score = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        score += getTaskScore(kind);
    }
    return score;
}

int32_t DayActivityMgr::getScoreToNextReward() const {
    const int32_t score = getTotalScore();
    // Relies on the thresholds rising: a score of 130 passes 20 and 120 and returns 240 - 130 =
    // 110.
    for (const int32_t threshold : kThresholds) {
        if (threshold - score > 0) {
            return threshold - score;
        }
    }
    return 0;
}

int DayActivityMgr::getRewardState(int reward) const {
    TS_FAIL_IF(reward < 0 || reward >= kRewardCount, 0, "activity: reward %d is not 0..2", reward);
    // The flag is asked before the score, so a taken reward never becomes claimable again until
    // resetDay clears it.
    if (UserData::getInstance()->current().dayActiveReward[reward] != 0) {
        return 2;
    }
    return getTotalScore() >= kThresholds[reward] ? 1 : 0;
}

// Returns whether a pop-up was created, which claimReward needs to know before it marks the
// reward. Reward 2 opens a box for the furthest map position; the other two show fixed lists.
bool DayActivityMgr::showReward(int reward) {
    if (reward == 2) {
        return PopRewardLayer::showOpenBox(2, BoxRules::getStageTier(-1), 1, kPopupZOrder) != nullptr;
    }
    RewardList rewards;
    if (reward == 0) {
        pushRewardItem(rewards, kStamina, 2);
        pushRewardItem(rewards, 1004, 1);
    } else {
        pushRewardItem(rewards, kStamina, 5);
        pushRewardItem(rewards, 1011, 1);
        pushRewardItem(rewards, 1015, 1);
        pushRewardItem(rewards, 1014, 1);
    }
    return PopRewardLayer::show(rewards, kPopupZOrder) != nullptr;
}

int DayActivityMgr::claimReward() {
    UserData* data = UserData::getInstance();
    int claimed = -1;
    // Ends after one claim: with rewards 0 and 1 both reached, this call takes 0 and the next one
    // takes 1.
    for (int reward = 0; reward < kRewardCount && claimed < 0; ++reward) {
        if (getRewardState(reward) != 1) {
            continue;
        }
        // Marked only once a pop-up is there to grant it: a reward taken with nothing shown is lost.
        if (!showReward(reward)) {
            tessel::log("activity: no main menu to show daily reward %d; it stays to be claimed", reward);
            // Higher rewards are not tried either, so the order of claiming holds.
            break;
        }
        data->current().dayActiveReward[reward] = 1;
        claimed = reward;
    }
    data->saveAll(true);
    refreshRedPoint();
    return claimed;
}

void DayActivityMgr::resetDay() {
    SaveRecord& record = UserData::getInstance()->current();
    for (int kind = 0; kind < kKindCount; ++kind) {
        record.*_counters[kind] = 0;
    }
    for (int32_t& taken : record.dayActiveReward) {
        taken = 0;
    }
    // Saved once, after counters and flags are both cleared, so this save does not hold a
    // half-reset day.
    UserData::getInstance()->saveAll(true);
}
