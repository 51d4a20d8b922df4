// The six lifetime achievements: their counters and levels live in the save data, the targets and
// crystal rewards in a built-in table. Main thread only.
#pragma once

#include <cstdint>

#include "data/OwnedListeners.h"

class UserData;

class AchieveMgr {
public:
    static constexpr int kKindCount = 6;
    static constexpr int kLevelCount = 3;

    static AchieveMgr* getInstance();

    /// Counts the save data's gold gains toward kind 0 from now on, in place of the save data it counted
    /// before; the application wires the process's save data here (UserData::setInstanceSetup).
    void countGoldGainsOf(UserData& data);

    /// Adds to the kind's counter (saturating); saves, closing the store, when asked.
    void addProgress(int kind, int32_t amount, bool save);
    int32_t getProgress(int kind) const;
    int32_t getLevel(int kind) const;
    /// Target and crystals of the kind's current level, the third level's after the last claim.
    int32_t getTarget(int kind) const;
    int32_t getReward(int kind) const;
    bool isClaimable(int kind) const;
    int getClaimableCount() const;
    /// Raises the kind's level and saves, closing the store; grants nothing itself.
    void claim(int kind);

private:
    AchieveMgr() = default;
    static bool validKind(int kind);

    ListenerHandle _goldGains;
};
