// The daily activities over a fresh save: scores by kind with their targets, the thresholds, claims of
// the lowest claimable reward through the main menu's pop-ups, a new day, and the save read back.
#include "rewards/DayActivityMgr.h"

#include <gtest/gtest.h>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "rewards/RewardsFixture.h"

namespace {

// The tests write the counters straight into the live save record through counter(), then ask the
// manager what they are worth. A value set that way is in memory only: it survives reload() only
// if something saves before it.
class DayActivityMgrTest : public RewardsTest {
protected:
    DayActivityMgr* days() { return DayActivityMgr::getInstance(); }
    int32_t& counter(int kind) {
        // The position in this list is the kind number the manager uses, 0 to 10, so counter(3) is
        // daySpBoss. Reordering the list breaks the expectations below. The index is not checked,
        // so callers must stay within 0 to 10.
        int32_t* counters[] = {&record().dayPass,       &record().dayWeaponUp,    &record().dayUseItems,
                               &record().daySpBoss,     &record().dayTa,          &record().dayBuyItem,
                               &record().dayBgl,        &record().dayOpenGoldBox, &record().dayGetTili,
                               &record().dayBuyZuanshi, &record().dayDungeonTimes};
        return *counters[kind];
    }
    SaveRecord& record() { return UserData::getInstance()->current(); }
};

TEST_F(DayActivityMgrTest, ScoresCountEachKindUpToItsTarget) {
    EXPECT_EQ(days()->getTotalScore(), 0);
    EXPECT_EQ(days()->getScoreToNextReward(), 20);
    for (int reward = 0; reward < 3; ++reward) {
        EXPECT_EQ(days()->getRewardState(reward), 0);
    }
    struct Row {
        int kind;
        int32_t counter, progress, score;
    };
    // Progress stops at the kind's target, and the score is progress times the points per step.
    // For kind 0, a counter of 12 counts as 10, and 10 x 5 gives 50.
    const Row rows[] = {
        {0, 2, 2, 10}, {0, 12, 10, 50}, {1, 5, 5, 25}, {2, 9, 5, 10}, {3, 3, 3, 30},
        {4, 1, 1, 8},  {5, 5, 5, 15},   {6, 4, 3, 30}, {7, 3, 3, 30}, {8, 3, 3, 6},
        {9, 2, 2, 40}, {10, 3, 3, 30},  {0, -4, 0, 0}, // a damaged negative counter counts nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::joinText("kind ", row.kind, " counter ", row.counter));
        counter(row.kind) = row.counter;
        EXPECT_EQ(days()->getTaskProgress(row.kind), row.progress);
        EXPECT_EQ(days()->getTaskScore(row.kind), row.score);
        // Zeroed again so that a later row for the same kind, and the total below, start from
        // nothing.
        counter(row.kind) = 0;
    }
    for (int kind = 0; kind < DayActivityMgr::kKindCount; ++kind) {
        counter(kind) = 1000;
    }
    // Each kind stands at its target: 50 + 25 + 10 + 30 + 40 + 15 + 30 + 30 + 6 + 60 + 30 = 326.
    // That is past the last threshold, so nothing is left to reach.
    EXPECT_EQ(days()->getTotalScore(), 326);
    EXPECT_EQ(days()->getScoreToNextReward(), 0);
    EXPECT_EQ(days()->getTaskTarget(9), 3);
    EXPECT_EQ(days()->getTaskTarget(11), 0);
    EXPECT_TRUE(loggedLineWith({"activity", "kind 11"}));
}

TEST_F(DayActivityMgrTest, ProgressIsSavedAndRefreshesTheRedPoint) {
    recordHooks();
    days()->addProgressAndSave(3, 2);
    // The false leaves this step in memory, so the file keeps the 2 saved by the call before.
    days()->addProgress(3, 1, false);
    // Kind 12 is past the last kind. The three calls together give just two red point refreshes.
    days()->addProgress(12, 1, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"redpoint", "redpoint"}));
    reload();
    EXPECT_EQ(record().daySpBoss, 2); // the unsaved third is gone with the run
}

TEST_F(DayActivityMgrTest, EachClaimTakesTheLowestClaimableRewardThroughItsPopup) {
    recordHooks();
    counter(3) = 3; // 30
    counter(9) = 3; // 60
    counter(6) = 3; // 30
    counter(0) = 2; // 10: 130 in all
    // The next threshold is 240, and 240 - 130 = 110.
    EXPECT_EQ(days()->getScoreToNextReward(), 110);
    EXPECT_EQ(days()->claimReward(), 0);
    EXPECT_EQ(days()->claimReward(), 1);
    // With 130 points the third reward is out of reach, so nothing is claimed, yet the red point
    // is refreshed once more.
    EXPECT_EQ(days()->claimReward(), -1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"popup z10 -102x2 1004x1", "redpoint",
                                        "popup z10 -102x5 1011x1 1015x1 1014x1", "redpoint", "redpoint"}));
    EXPECT_EQ(days()->getRewardState(0), 2);
    EXPECT_EQ(days()->getRewardState(1), 2);
    EXPECT_EQ(days()->getRewardState(2), 0);
    counter(7) = 3;
    counter(4) = 5;
    counter(10) = 3; // 130 + 30 + 40 + 30 = 230 < 240
    EXPECT_EQ(days()->getRewardState(2), 0);
    // Two steps of 5 points bring 230 to exactly 240, which is enough: the threshold itself counts
    // as reached.
    counter(1) = 2; // 240
    EXPECT_EQ(days()->getRewardState(2), 1);
    calls.clear();
    EXPECT_EQ(days()->claimReward(), 2);
    // The box pop-up itself counts its opening as a daily task (the first red point) as it is made.
    EXPECT_EQ(calls, (std::vector<std::string>{"redpoint", "openbox 2 tier 3 mode 1 z10", "redpoint"}));
    reload();
    for (int reward = 0; reward < 3; ++reward) {
        EXPECT_EQ(days()->getRewardState(reward), 2);
    }

    days()->resetDay();
    // No save is asked for here, so resetDay() must write the file itself. States of 0 after the
    // reload show that the claimed marks went along with the scores.
    reload();
    EXPECT_EQ(days()->getTotalScore(), 0);
    for (int reward = 0; reward < 3; ++reward) {
        EXPECT_EQ(days()->getRewardState(reward), 0);
    }
}

TEST_F(DayActivityMgrTest, WithNoMainMenuToShowItTheRewardStaysClaimable) {
    // recordHooks() is not called, so there is no menu. The 30 points pass the first threshold of
    // 20, but a claim that cannot be shown must not mark the reward as taken.
    counter(3) = 3;
    EXPECT_EQ(days()->claimReward(), -1);
    EXPECT_TRUE(loggedLineWith({"activity", "reward 0"}));
    EXPECT_EQ(days()->getRewardState(0), 1);
}

} // namespace
