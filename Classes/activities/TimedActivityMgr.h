// The timed activities: dated events with a callback run on their days, and the stages of the festival
// online-time reward ("teacherReward"), which the main menu's countdown makes claimable one after the
// other. Days count from 12 June 2016 (day 0), the server day's unit. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ground/GameSingleton.h"

class TimedActivityMgr : public GameSingleton<TimedActivityMgr> {
public:
    static constexpr const char* kOnlineReward = "teacherReward";
    static constexpr int kSavedStages = 8;
    /// The wait before the first stage, in seconds.
    static constexpr int32_t kFirstWait = 5 * 60;

    struct Stage {
        int number = 0;
        int minutes = 0;
        std::vector<int32_t> itemIds, counts;
    };
    struct Activity {
        std::string name;
        int32_t firstDay = 0, length = 0;
        std::function<void(int dayIndex)> callback;
        std::vector<Stage> stages;
    };

    /// The day number of a calendar date (days since 12 June 2016).
    static int32_t dayNumber(int32_t year, int32_t month, int32_t day);

    /// Only the first call of a run acts: each activity whose days hold the server day gets its
    /// callback with the day's index within it.
    void runActivities(int32_t serverDay);
    /// The named activity's stage, null (logged) for an unknown name or index.
    const Stage* getStage(const std::string& name, int index) const;
    int getOnlineRewardReadyCount() const;
    /// Every stage back to waiting and the first wait set; saved.
    void resetOnlineRewards();
    /// Gives the named activity's first claimable stage; nothing when none is.
    void claimNextStage(const std::string& name);
    /// Gives the stage's rewards through the pop-up on the main menu (weapon parts split) and marks it
    /// taken; false, nothing changed, for an unknown stage or when nothing can show the pop-up. Does not
    /// save (the pop-up does).
    bool giveStageReward(const std::string& name, int stage);

    const std::vector<Activity>& activities() const { return _activities; }
    /// Replaces the callback of the named activity (the main menu's by default); false for no such one.
    bool setCallback(const std::string& name, std::function<void(int dayIndex)> callback);

private:
    friend class GameSingleton<TimedActivityMgr>;
    TimedActivityMgr();

    const Activity* find(const std::string& name) const;

    std::vector<Activity> _activities;
    bool _ran = false;
};
