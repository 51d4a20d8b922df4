// What the ranking service's replies ask of the main menu, which sits floors above the client: the day
// logic of its activities, its red points, its pop-ups and whether a fight holds them back. The menu
// implements it; MenuReplies reaches the menu only through it. Main thread only.
#pragma once

class MenuReplyListener {
public:
    /// Whether a fight runs (a settlement's reward then waits for the menu's return).
    virtual bool isFightRunning() = 0;
    /// The daily reward of a new server day: kind 0 normal (afterDay7 says which), 2 the national-day
    /// form; opened now or kept for the menu's next return.
    virtual void offerDailyReward(int kind, bool afterDay7, int serverDay) = 0;
    /// The reward pop-up of last week's final rank.
    virtual void showRankReward(int rank) = 0;
    /// The activities' day logic: the national day, the online rewards, the timed activities.
    virtual void tellNationalDay(int serverDay) = 0;
    virtual void resetNationalDay() = 0;
    virtual void resetOnlineRewards() = 0;
    virtual void tellTimedActivities(int serverDay) = 0;
    virtual void updateRedPoints() = 0;
    /// The endless-mode screen shows the new ranking (when it exists).
    virtual void refreshEndless() = 0;

protected:
    MenuReplyListener() = default;
    ~MenuReplyListener() = default;
    MenuReplyListener(const MenuReplyListener&) = default;
    MenuReplyListener& operator=(const MenuReplyListener&) = default;
};
