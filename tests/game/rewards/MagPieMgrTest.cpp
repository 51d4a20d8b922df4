// The magpie event's tasks: progress only on the active task, states, rewards with the bonus for
// exactly two, four or six finished tasks, and the taken flags read back from the save.
#include "rewards/MagPieMgr.h"

#include <gtest/gtest.h>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "rewards/RewardsFixture.h"

namespace {

class MagPieMgrTest : public RewardsTest {
protected:
    MagPieMgr* magpie() { return MagPieMgr::getInstance(); }
    SaveRecord& record() { return UserData::getInstance()->current(); }
    // Joins the rewards in list order, as in "1513x30 1014x5", so the comparison also checks that
    // a task's own reward comes before the bonus.
    static std::string text(const RewardList& rewards) {
        std::string out;
        for (const RewardItem& reward : rewards) {
            out += tessel::joinText((out.empty() ? "" : " "), reward.itemId, "x", reward.count);
        }
        return out;
    }
};

TEST_F(MagPieMgrTest, OnlyTheActiveTaskAdvances) {
    EXPECT_EQ(magpie()->getCurTask(), MagPieMgr::kNoTask);
    // While no task is active, progress is dropped for every task, not stored for later.
    for (int task = 0; task < MagPieMgr::kTaskCount; ++task) {
        magpie()->addTaskProgress(task, 5);
        EXPECT_EQ(magpie()->getTaskProgress(task), 0);
    }
    magpie()->setCurTask(2);
    magpie()->addTaskProgress(1, 5);
    magpie()->addTaskProgress(2, 5);
    EXPECT_EQ(magpie()->getTaskProgress(1), 0);
    EXPECT_EQ(magpie()->getTaskProgress(2), 5);
    EXPECT_EQ(magpie()->getTaskState(2), 0);
    // 5 + 2 = 7 is enough to finish task 2, which 5 was not: the state goes from 0 to 1.
    magpie()->addTaskProgress(2, 2);
    EXPECT_EQ(magpie()->getTaskState(2), 1);
    EXPECT_EQ(magpie()->getTaskTarget(0), 77);
    EXPECT_EQ(magpie()->getTaskTarget(7), 0);
    // Written past the manager, as a damaged save would hold it; a negative count must read as 0.
    record().magpieCurNum[4] = -9;
    EXPECT_EQ(magpie()->getTaskProgress(4), 0);
}

TEST_F(MagPieMgrTest, RewardsCarryTheBonusForExactlyTwoFourOrSixFinished) {
    struct Row {
        std::vector<int> finished;
        int task;
        const char* rewards;
    };
    // The bonus depends on how many tasks are finished, not on which one is asked about. Task 6
    // gets the bonus for six although it is unfinished itself, while three, five or seven finished
    // give none.
    const Row rows[] = {
        {{3}, 3, "1513x30"},
        {{0, 3}, 3, "1513x30 1014x5"},
        {{0, 1, 3}, 1, "1531x50 1501x50"},
        {{0, 1, 2, 3}, 0, "-102x10 7x1"},
        {{0, 1, 2, 3, 4}, 4, "1533x60"},
        {{0, 1, 2, 3, 4, 5}, 6, "1506x60 31x1"},
        {{0, 1, 2, 3, 4, 5, 6}, 5, "1526x30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rewards);
        // The record outlives the row, so the counts are cleared to leave only this row's tasks
        // finished.
        for (int task = 0; task < MagPieMgr::kTaskCount; ++task) {
            record().magpieCurNum[task] = 0;
        }
        for (int task : row.finished) {
            record().magpieCurNum[task] = magpie()->getTaskTarget(task);
        }
        RewardList rewards;
        magpie()->getTaskRewards(row.task, rewards);
        EXPECT_EQ(text(rewards), row.rewards);
    }
}

TEST_F(MagPieMgrTest, ATakenRewardIsSaved) {
    record().magpieCurNum[5] = 7;
    // The count was set in memory only; this call has to save the taken mark for it to be there
    // after the reload.
    magpie()->setTaskRewardGot(5);
    EXPECT_EQ(magpie()->getTaskState(5), 2);
    reload();
    // Makes the next call build a new manager, so the state comes from the save and not from the
    // old instance.
    MagPieMgr::destroyInstance();
    EXPECT_EQ(magpie()->getTaskState(5), 2);
    EXPECT_EQ(magpie()->getCurTask(), MagPieMgr::kNoTask);
    EXPECT_EQ(magpie()->getTaskState(4), 0);
}

} // namespace
