// The magpie event's data: seven tasks with targets and rewards, one active at a time (7: none), and a
// bonus for the number of finished tasks. Progress and taken flags live in the save data; the active
// task does not (the main menu sets it from the server day after each ranking reply). Main thread only.
#pragma once

#include <cstdint>

#include "ground/GameSingleton.h"
#include "rewards/RewardItem.h"

class MagPieMgr : public GameSingleton<MagPieMgr> {
public:
    static constexpr int kTaskCount = 7;
    /// The active task that is none.
    static constexpr int kNoTask = 7;

    virtual int getCurTask() const { return _curTask; }
    virtual void setCurTask(int task) { _curTask = task; }

    /// 0 for a task outside 0..6 (logged).
    int32_t getTaskTarget(int task) const;
    /// The saved progress (a damaged negative one reads 0).
    int32_t getTaskProgress(int task) const;
    /// Adds to the saved progress (saturating) only when the task is the active one; does not save.
    void addTaskProgress(int task, int32_t amount);
    /// 2 reward taken, 1 progress at its target, 0 otherwise.
    int getTaskState(int task) const;
    /// Appends the task's rewards, then the bonus for exactly 2 (1014 x 5), 4 (7 x 1) or 6 (31 x 1)
    /// finished tasks.
    void getTaskRewards(int task, RewardList& outRewards) const;
    /// Sets the task's taken flag and saves.
    void setTaskRewardGot(int task);

protected:
    friend class GameSingleton<MagPieMgr>;
    MagPieMgr() = default;
    virtual ~MagPieMgr() = default;

private:
    static bool validTask(int task);
    int finishedCount() const;

    int _curTask = kNoTask;
};
