/*
 * Reads and updates the magpie part of the current save record against a fixed table of targets
 * and rewards. Progress enters through addTaskProgress, getTaskState turns it into 0, 1 or 2, and
 * setTaskRewardGot makes the 2 lasting. getTaskRewards only lists rewards and ignores the taken
 * flag, so its caller has to check the state first.
 */
#include "rewards/MagPieMgr.h"

#include <algorithm>

#include "base/Log.h"
#include "base/Macros.h"
#include "data/SaveKeys.h"
#include "data/SaveRecord.h"
#include "data/UserData.h"
#include "rewards/Rewards.h"

namespace {

struct TaskRule {
    int32_t target;
    RewardItem rewards[2]; // an id of 0 ends the list
};

const TaskRule kTasks[MagPieMgr::kTaskCount] = {
    {77, {{-102, 10}, {}}}, {77, {{1531, 50}, {1501, 50}}}, {7, {{-102, 20}, {}}}, {7, {{1513, 30}, {}}},
    {7, {{1533, 60}, {}}},  {7, {{1526, 30}, {}}},          {7, {{1506, 60}, {}}},
};

// Looked up on every call rather than kept, so a change of the current record is followed.
SaveRecord& record() {
    return UserData::getInstance()->current();
}

} // namespace

bool MagPieMgr::validTask(int task) {
    TS_FAIL_IF(task < 0 || task >= kTaskCount, false, "magpie: task %d is not 0..%d", task, kTaskCount - 1);
    return true;
}

int32_t MagPieMgr::getTaskTarget(int task) const {
    return validTask(task) ? kTasks[task].target : 0;
}

int32_t MagPieMgr::getTaskProgress(int task) const {
    return validTask(task) ? std::max(record().magpieCurNum[task], 0) : 0;
}

void MagPieMgr::addTaskProgress(int task, int32_t amount) {
    // The active task is compared first, so progress for another task is dropped without a log
    // entry. With kNoTask active, no valid task matches.
    if (task != _curTask || !validTask(task)) {
        return;
    }
    int32_t& progress = record().magpieCurNum[task];
    progress = addSaturating(progress, amount);
}

int MagPieMgr::getTaskState(int task) const {
    if (!validTask(task)) {
        return 0;
    }
    // The taken flag outranks progress: a taken task stays at 2 whatever its count reads.
    if (record().magpieIsGot[task]) {
        return 2;
    }
    return getTaskProgress(task) >= kTasks[task].target ? 1 : 0;
}

int MagPieMgr::finishedCount() const {
    int finished = 0;
    for (int task = 0; task < kTaskCount; ++task) {
        // Counted by progress alone, so a finished task counts whether or not its reward was
        // taken.
        finished += getTaskProgress(task) >= kTasks[task].target ? 1 : 0;
    }
    return finished;
}

void MagPieMgr::getTaskRewards(int task, RewardList& outRewards) const {
    if (!validTask(task)) {
        return;
    }
    for (const RewardItem& reward : kTasks[task].rewards) {
        if (reward.itemId != 0) {
            pushRewardItem(outRewards, reward.itemId, reward.count);
        }
    }
    switch (finishedCount()) {
    case 2:
        pushRewardItem(outRewards, 1014, 5);
        break;
    case 4:
        pushRewardItem(outRewards, 7, 1);
        break;
    case 6:
        pushRewardItem(outRewards, 31, 1);
        break;
    default:
        break;
    }
}

void MagPieMgr::setTaskRewardGot(int task) {
    if (!validTask(task)) {
        return;
    }
    record().magpieIsGot[task] = true;
    UserData::getInstance()->saveAll(true);
}
