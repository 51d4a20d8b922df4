// The daily activities: eleven kinds of action counted per day in the save data, each worth points up
// to a daily target; the day's score unlocks three rewards at 20, 120 and 240 points. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "ground/GameSingleton.h"

struct SaveRecord;

class DayActivityMgr : public GameSingleton<DayActivityMgr> {
public:
    static constexpr int kKindCount = 11;
    static constexpr int kRewardCount = 3;
    static constexpr int32_t kThresholds[kRewardCount] = {20, 120, 240};
    /// The z-order of reward pop-ups on the main menu.
    static constexpr int kPopupZOrder = 10;

    /// Binds the kinds to their saved counters (the first getInstance runs it).
    void init();

    /// Adds to the kind's counter (saturating), saves when asked, then refreshes the main menu's daily
    /// red point. A kind outside 0..10 changes nothing (logged).
    void addProgress(int kind, int32_t amount, bool save);
    void addProgressAndSave(int kind, int32_t amount) { addProgress(kind, amount, true); }

    /// The counter held to 0..target (a damaged negative counter reads 0).
    int32_t getTaskProgress(int kind) const;
    int32_t getTaskScore(int kind) const;
    int32_t getTaskTarget(int kind) const;
    int32_t getTotalScore() const;
    /// Points still needed for the first threshold not reached; 0 when all are.
    int32_t getScoreToNextReward() const;
    /// 0 below the threshold, 1 reached and claimable, 2 taken.
    int getRewardState(int reward) const;

    /// Claims the lowest claimable reward, shown in a pop-up on the main menu that grants it; then
    /// saves and refreshes the red point. The reward claimed (0..2), or -1 when none is claimable or
    /// no main menu is there to show it (the reward then stays claimable).
    int claimReward();

    /// Sets the eleven counters and the three taken flags to 0 and saves: a new server day.
    void resetDay();

private:
    friend class GameSingleton<DayActivityMgr>;
    DayActivityMgr() { init(); }

    static bool validKind(int kind);
    int32_t counter(int kind) const;
    bool showReward(int reward);

    std::array<int32_t SaveRecord::*, kKindCount> _counters{};
};
