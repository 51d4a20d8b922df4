/*
 * Holds a built-in list of activities with their days and reward stages, calls back those running
 * on the server day and pays out the online-time stages. The stage states live in the save record:
 * 1 is ready, 2 is taken, and a reset writes 0. claimNextStage picks a ready stage and
 * giveStageReward pays and marks it. Callbacks must be replaced before runActivities, which acts
 * once.
 */
#include "activities/TimedActivityMgr.h"

#include <ctime>
#include <utility>

#include "activities/ActivityRewards.h"
#include "base/Log.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "net/GameCalendar.h"

namespace {

// Today's day number by the device's date.
int32_t todaysDayNumber() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 10 September 2016 arrives as 116 and 8.
    return TimedActivityMgr::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool validStage(int stage) {
    return stage >= 0 && stage < TimedActivityMgr::kSavedStages;
}

} // namespace

// Counts from 12 June 2016 as day 0: 8 August 2016 is 18 + 31 + 8 = 57.
int32_t TimedActivityMgr::dayNumber(int32_t year, int32_t month, int32_t day) {
    return getDaysBetween(2016, getDayOfYear(2016, 6, 12), year, getDayOfYear(year, month, day));
}

TimedActivityMgr::TimedActivityMgr() {
    UserData* data = UserData::getInstance();
    // Zero means that no first day is recorded yet; once it is set, later runs keep it.
    if (data->current().firstPlayDayInYear == 0) {
        data->current().firstPlayDayInYear = todaysDayNumber();
        data->saveAll(false);
    }
    Activity online;
    online.name = kOnlineReward;
    online.firstDay = 90; // 10 September 2016
    online.length = 4;
    online.callback = [](int dayIndex) {
        if (GameMenu* menu = GameMenu::current()) {
            menu->initActivityInfo(dayIndex);
        }
    };
    // A stage's position in this list is also its index in the saved onlineTimeRewardStage, so
    // reordering the list would attach saved states to other rewards.
    online.stages = {
        {0, 9, {-102}, {5}},   {1, 10, {-100}, {300}}, {2, 20, {1014}, {3}},
        {3, 30, {1503}, {15}}, {4, 40, {1506}, {10}},  {5, 50, {-101}, {10}},
    };
    _activities.push_back(std::move(online));
}

const TimedActivityMgr::Activity* TimedActivityMgr::find(const std::string& name) const {
    for (const Activity& activity : _activities) {
        if (activity.name == name) {
            return &activity;
        }
    }
    return nullptr;
}

bool TimedActivityMgr::setCallback(const std::string& name, std::function<void(int dayIndex)> callback) {
    for (Activity& activity : _activities) {
        if (activity.name == name) {
            activity.callback = std::move(callback);
            return true;
        }
    }
    return false;
}

void TimedActivityMgr::runActivities(int32_t serverDay) {
    if (_ran) {
        return;
    }
    _ran = true;
    for (const Activity& activity : _activities) {
        if (activity.callback && serverDay >= activity.firstDay &&
            serverDay < activity.firstDay + activity.length) {
            // The callback gets the day within the activity, from 0: with first day 90 and length
            // 4, server day 92 passes 2 and day 94 calls nothing.
            activity.callback(serverDay - activity.firstDay);
        }
    }
}

const TimedActivityMgr::Stage* TimedActivityMgr::getStage(const std::string& name, int index) const {
    const Activity* activity = find(name);
    if (!activity || index < 0 || size_t(index) >= activity->stages.size()) {
        tessel::log("timed activities: no stage %d of '%s'", index, name.c_str());
        return nullptr;
    }
    return &activity->stages[size_t(index)];
}

int TimedActivityMgr::getOnlineRewardReadyCount() const {
    int ready = 0;
    for (const int32_t state : UserData::getInstance()->current().onlineTimeRewardStage) {
        ready += state == 1 ? 1 : 0;
    }
    return ready;
}

void TimedActivityMgr::resetOnlineRewards() {
    UserData* data = UserData::getInstance();
    // Stages that are ready but not yet claimed go back to 0 as well.
    for (int32_t& state : data->current().onlineTimeRewardStage) {
        state = 0;
    }
    data->current().onlineCountdownTime = kFirstWait;
    data->saveAll(true);
}

void TimedActivityMgr::claimNextStage(const std::string& name) {
    const Activity* activity = find(name);
    if (!activity) {
        tessel::log("timed activities: no activity '%s'", name.c_str());
        return;
    }
    const SaveRecord& save = UserData::getInstance()->current();
    // Bounded by the list and by the number of stages the save keeps, since i indexes both.
    for (size_t i = 0; i < activity->stages.size() && validStage(int(i)); ++i) {
        if (save.onlineTimeRewardStage[i] == 1) {
            giveStageReward(name, int(i));
            // One stage a call, the lowest ready one first. If it could not be given it stays at
            // 1, and the next call tries it again.
            return;
        }
    }
}

// Does not look at the saved state itself, so the caller must have found the stage ready, as
// claimNextStage does.
bool TimedActivityMgr::giveStageReward(const std::string& name, int stage) {
    const Stage* record = getStage(name, stage);
    if (!record || !validStage(stage)) {
        return false;
    }
    RewardList rewards;
    for (size_t k = 0; k < record->itemIds.size() && k < record->counts.size(); ++k) {
        activity_rewards::appendSplit(rewards, record->itemIds[k], record->counts[k]);
    }
    if (!activity_rewards::showOnMainMenu(rewards)) {
        return false;
    }
    // Marked only after the rewards were shown; the return above leaves the stage claimable.
    UserData::getInstance()->current().onlineTimeRewardStage[stage] = 2;
    return true;
}
