// The dated events' data on the real bundle: the first-play day kept once, the festival online reward's
// days and stages (weapon parts split by scripted draws, the pop-up through the reward hooks), the
// national-day event of the bundle's enciphered file with its progress keys, claims and daily reset,
// and event files with defects that give no event.
#include <gtest/gtest.h>

#include <numeric>

#include "activities/ActivityScreenTest.h"
#include "activities/GuoqingActivityData.h"
#include "activities/TimedActivityMgr.h"
#include "data/GameUtils.h"
#include "data/TeamRosterMgr.h"
#include "ground/GameMenu.h"

namespace {

// Both managers are singletons that keep state for one run, so the tests destroy and fetch them
// again to stand for a new start of the game. The save record lives on across that, which is how a
// test tells what is remembered for good from what is remembered for a run.
class ActivityManagersTest : public ActivityScreenTest {
protected:
    // Adds up the counts whatever the item, to check the total of a reward that was split at
    // random.
    static int32_t sum(const RewardList& rewards) {
        int32_t total = 0;
        for (const RewardItem& r : rewards) {
            total += r.count;
        }
        return total;
    }
    // Fetched anew at each call and not kept, because the tests destroy the instance and a stored
    // pointer would then dangle.
    static GuoqingActivityData* national() { return GuoqingActivityData::getInstance(); }
    static constexpr const char* kKey = GuoqingActivityData::kEventKey;
};

TEST_F(ActivityManagersTest, TheFirstPlayDayIsRecordedOnce) {
    ASSERT_EQ(UserData::getInstance()->current().firstPlayDayInYear, 0);
    // Called for its side effect: creating the manager records the day.
    TimedActivityMgr::getInstance();
    const int32_t recorded = reopenSave()->current().firstPlayDayInYear;
    EXPECT_GT(recorded, 0);
    TimedActivityMgr::destroyInstance();
    // A value that differs from today's, so a second recording would overwrite it and show.
    UserData::getInstance()->current().firstPlayDayInYear = 5;
    TimedActivityMgr::getInstance();
    EXPECT_EQ(UserData::getInstance()->current().firstPlayDayInYear, 5);
    EXPECT_EQ(TimedActivityMgr::dayNumber(2016, 6, 12), 0);
    // Days are counted from 12 June 2016 as day 0: 18 days are left in June, then 31 and 31, then
    // 10 in September make 90.
    EXPECT_EQ(TimedActivityMgr::dayNumber(2016, 9, 10), 90);
    EXPECT_EQ(TimedActivityMgr::dayNumber(2017, 6, 12), 365);
}

// The reward runs on days 90 to 93 and passes day - 90 as the index, so day 93 gives 3.
TEST_F(ActivityManagersTest, TheOnlineRewardRunsOnItsFourDaysOnceARun) {
    struct Case {
        int32_t day;
        std::vector<int> calls;
    };
    for (const Case& c : {Case{89, {}}, Case{90, {0}}, Case{93, {3}}, Case{94, {}}}) {
        SCOPED_TRACE(c.day);
        // A new instance for each case, as the once-a-run mark would otherwise carry over from the
        // case before.
        TimedActivityMgr::destroyInstance();
        std::vector<int> calls;
        ASSERT_TRUE(TimedActivityMgr::getInstance()->setCallback(
            TimedActivityMgr::kOnlineReward, [&calls](int index) { calls.push_back(index); }));
        TimedActivityMgr::getInstance()->runActivities(c.day);
        // Day 91 would run the reward by itself. It adds nothing even after day 89, so the first
        // call uses up the run whether or not a reward was due.
        TimedActivityMgr::getInstance()->runActivities(91);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(ActivityManagersTest, AStageOfPartsIsSplitOverTheVariantsWithoutEmptyEntries) {
    TimedActivityMgr* timed = TimedActivityMgr::getInstance();
    // The draws give the first four variants 3, 0, 7 and 2, and the fifth takes what is left of
    // 15, which is 3. The draw of 0 makes no entry, so the ids go from 1503 straight to 1523.
    scriptRandomInts({3, 0, 7, 2});
    ASSERT_TRUE(timed->giveStageReward(TimedActivityMgr::kOnlineReward, 3));
    ASSERT_EQ(_popups.size(), 1u);
    const RewardList& parts = _popups[0];
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].itemId, 1503);
    EXPECT_EQ(parts[0].count, 3);
    EXPECT_EQ(parts[1].itemId, 1523);
    EXPECT_EQ(parts[1].count, 7);
    EXPECT_EQ(parts[2].itemId, 1533);
    EXPECT_EQ(parts[3].itemId, 1543);
    EXPECT_EQ(parts[3].count, 3);
    // 2 marks the stage as taken. It was never set to ready before, so giveStageReward() does not
    // ask for that.
    EXPECT_EQ(UserData::getInstance()->current().onlineTimeRewardStage[3], 2);
    // Unscripted draws: always 15 in all, at most five entries, none empty.
    for (int run = 0; run < 20; ++run) {
        _popups.clear();
        // The stage is already taken here, yet each call gives it again: keeping a stage to one
        // payment is left to the callers.
        ASSERT_TRUE(timed->giveStageReward(TimedActivityMgr::kOnlineReward, 3));
        ASSERT_EQ(_popups.size(), 1u);
        EXPECT_EQ(sum(_popups[0]), 15);
        EXPECT_LE(_popups[0].size(), 5u);
        for (const RewardItem& r : _popups[0]) {
            EXPECT_GT(r.count, 0);
        }
    }
}

TEST_F(ActivityManagersTest, TheClaimTakesTheFirstReadyStageAndTheResetStartsAgain) {
    TimedActivityMgr* timed = TimedActivityMgr::getInstance();
    // Points into the current record, so changes show at once on both sides. After reopenSave()
    // the test reads through the returned save instead.
    int32_t* states = UserData::getInstance()->current().onlineTimeRewardStage;
    states[0] = 2;
    states[1] = 1;
    states[4] = 1;
    // Only state 1 counts as ready: stages 1 and 4 do, and stage 0 with state 2 is taken.
    EXPECT_EQ(timed->getOnlineRewardReadyCount(), 2);
    // Skips the taken stage 0, gives stage 1 and leaves stage 4 for a later call, so one claim
    // pays one stage.
    timed->claimNextStage(TimedActivityMgr::kOnlineReward);
    ASSERT_EQ(_popups.size(), 1u);
    EXPECT_EQ(_popups[0][0].itemId, -100);
    EXPECT_EQ(_popups[0][0].count, 300);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(timed->getOnlineRewardReadyCount(), 1);
    EXPECT_EQ(timed->getStage(TimedActivityMgr::kOnlineReward, 5)->minutes, 50);
    // Stages run from 0 to 5. An index past the end gives null, and so does an unknown event name.
    EXPECT_EQ(timed->getStage(TimedActivityMgr::kOnlineReward, 6), nullptr);
    EXPECT_EQ(timed->getStage("nothing", 0), nullptr);
    timed->resetOnlineRewards();
    // Read back from the file, so the reset must also have been saved.
    UserData* save = reopenSave();
    for (int i = 0; i < TimedActivityMgr::kSavedStages; ++i) {
        EXPECT_EQ(save->current().onlineTimeRewardStage[i], 0);
    }
    EXPECT_EQ(save->current().onlineCountdownTime, TimedActivityMgr::kFirstWait);
}

// The state may change to taken only once the reward can be shown, or the player would lose it.
// Here it stays at 1 and can be claimed later.
TEST_F(ActivityManagersTest, WithNothingToShowTheRewardAStageStaysReady) {
    // A main menu with no node to show the reward on.
    struct NowhereMenu : GameMenu {
        tessel::Node* menuNode() override { return nullptr; }
    } nowhere;
    UserData::getInstance()->current().onlineTimeRewardStage[0] = 1;
    TimedActivityMgr::getInstance()->claimNextStage(TimedActivityMgr::kOnlineReward);
    EXPECT_EQ(UserData::getInstance()->current().onlineTimeRewardStage[0], 1);
}

// Day 111 is 1 October 2016, and seven days from there end with day 117. Day 476 is the same date
// a year later and stays closed, so isRepeat does not mean once a year.
TEST_F(ActivityManagersTest, TheBundlesEventOpensOnItsDaysOnceARun) {
    const GuoqingActivityData::Event* event = national()->event(kKey);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->tasks.size(), 4u);
    EXPECT_TRUE(event->isRepeat);
    struct Case {
        int32_t day;
        bool opens;
    };
    for (const Case& c :
         {Case{110, false}, Case{111, true}, Case{117, true}, Case{118, false}, Case{476, false}}) {
        SCOPED_TRACE(c.day);
        GuoqingActivityData::destroyInstance();
        std::vector<int32_t> calls;
        // Set on the new instance before openEvents(), which is what calls it.
        national()->setCallback(kKey, [&calls](int32_t day) { calls.push_back(day); });
        national()->openEvents(c.day);
        // Day 113 lies inside the event, so only the once-a-run rule keeps it from opening here,
        // also after a first day that opened nothing.
        national()->openEvents(113);
        EXPECT_EQ(calls, c.opens ? std::vector<int32_t>{c.day} : std::vector<int32_t>{});
        EXPECT_EQ(national()->event(kKey)->open, c.opens);
    }
}

// A task's state is 0 while its count is short, 1 when it can be claimed and 2 when it is taken.
// The states are worked out from the save's counters at each call, so the test changes a counter
// and asks again.
TEST_F(ActivityManagersTest, ProgressKeysAndTheTaskOfTheOtherTasks) {
    SaveRecord& save = UserData::getInstance()->current();
    save.dayPass = 5;
    save.dayTa = 19;
    save.payRemGuoqing = 1;
    EXPECT_EQ(national()->getTaskState(kKey, 0), 1);
    EXPECT_EQ(national()->getTaskState(kKey, 1), 0);
    // Task 3 counts the other tasks that are done. Tasks 0 and 2 are, and task 1 is one short with
    // 19, so the progress is 2.
    EXPECT_EQ(national()->getTaskProgress(kKey, 3), 2);
    EXPECT_EQ(national()->getTaskState(kKey, 3), 0);
    save.dayTa = 20;
    // The twentieth point completes task 1, which in turn brings task 3 to the 3 it needs.
    EXPECT_EQ(national()->getTaskState(kKey, 3), 1);
    EXPECT_EQ(national()->getProgressValue("something"), 0);
    // Index 4 is one past the last task. It gives 0 like an event that is not loaded, so callers
    // need no check of their own.
    EXPECT_EQ(national()->getTaskProgress(kKey, 4), 0);
    EXPECT_EQ(national()->getTaskProgress("moonactivity", 0), 0);

    // An event of two tasks and one of the others: taken tasks count as done.
    GuoqingActivityData::destroyInstance();
    ASSERT_TRUE(
        national()->loadText("test", R"({"storekey":"moonactivity","activityname":"a","activitydes":"b",
        "startday":"2016-9-15","activitytype":"t","isRepeat":false,"longtime":3,"activitys":[
        {"name":"a","des":"a","key":"pass_guanqia","num":1,"reward":[-100],"rewardcount":[5]},
        {"name":"b","des":"b","key":"pass_ta","num":1,"reward":[-100],"rewardcount":[5]},
        {"name":"c","des":"c","key":"pass_mission","num":2,"reward":[-101],"rewardcount":[1]}]})"));
    save.dayPass = 1;
    save.dayTa = 0;
    // Only the first task is done, and this one needs two.
    EXPECT_EQ(national()->getTaskState("moonactivity", 2), 0);
    // The event was never opened here, so a claim depends on the task's state and not on the
    // event's days.
    ASSERT_TRUE(national()->claimTaskReward("moonactivity", 0));
    save.dayPass = 0; // a new count after the claim: the taken task still counts
    save.dayTa = 1;
    // Task 0 counts because it is taken, although its counter is back at 0, and task 1 counts
    // because its counter is reached, which makes the two.
    EXPECT_EQ(national()->getTaskState("moonactivity", 2), 1);
}

TEST_F(ActivityManagersTest, ClaimsGiveOnceAndTheFifthCharacterOnlyWhenNotOwned) {
    SaveRecord& save = UserData::getInstance()->current();
    save.dayPass = 5;
    save.dayTa = 20;
    save.payRemGuoqing = 1;
    // A bad index and an unknown event are refused before anything is given.
    EXPECT_FALSE(national()->claimTaskReward(kKey, 4));
    EXPECT_FALSE(national()->claimTaskReward("nothing", 0));
    // Owned beforehand, so task 3 has to give parts in place of the character.
    UserData::getInstance()->addItem("item_good_player_4", 1, true);
    // The first variant draws 10 and the others nothing, with nothing left for the last, so the
    // pop-up holds one single entry.
    scriptRandomInts({10, 0, 0, 0});
    ASSERT_TRUE(national()->claimTaskReward(kKey, 3));
    EXPECT_EQ(_messages, std::vector<std::string>{"You already own this."});
    ASSERT_EQ(_popups.size(), 1u);
    ASSERT_EQ(_popups[0].size(), 1u);
    EXPECT_EQ(_popups[0][0].itemId, 1506);
    EXPECT_EQ(_popups[0][0].count, 10);
    EXPECT_EQ(national()->getTaskState(kKey, 3), 2);
    EXPECT_FALSE(national()->claimTaskReward(kKey, 3)) << "a taken task gives nothing again";
    EXPECT_EQ(_popups.size(), 1u);
    // The claim must not add a second copy of a character that is already owned.
    EXPECT_EQ(UserData::getInstance()->getItemCount("item_good_player_4", true), 1);

    // Not reached: nothing; reached without the character owned: it is unlocked.
    save.dayTa = 0;
    EXPECT_FALSE(national()->claimTaskReward(kKey, 1));
    // Puts the task back to not taken and then takes the character away, so the same task can be
    // claimed again down the other branch.
    UserData::getInstance()->setActivityRewardGet(kKey, 3, 0);
    UserData::getInstance()->addItem("item_good_player_4", -1, true);
    save.dayTa = 20;
    ASSERT_TRUE(national()->claimTaskReward(kKey, 3));
    EXPECT_EQ(UserData::getInstance()->getItemCount("item_good_player_4", true), 1);
    // Still the one message from the first claim, as unlocking the character does not say that it
    // is owned.
    EXPECT_EQ(_messages.size(), 1u);
}

TEST_F(ActivityManagersTest, TheDailyResetReopensTheTasksOfAnOpenRepeatingEventOnly) {
    UserData::getInstance()->setActivityRewardGet(kKey, 0, 2);
    national()->resetRepeatingTasks();
    // Loading an event does not open it. Before openEvents() the reset has to leave a taken task
    // alone.
    EXPECT_EQ(UserData::getInstance()->getActivityRewardGet(kKey, 0), 2) << "not open yet";
    // An empty callback is allowed: the event still opens on day 112, as the reset below shows.
    national()->setCallback(kKey, nullptr);
    national()->openEvents(112);
    national()->resetRepeatingTasks();
    EXPECT_EQ(UserData::getInstance()->getActivityRewardGet(kKey, 0), 0);
}

TEST_F(ActivityManagersTest, AnEventFileWithADefectGivesNoEvent) {
    const std::string task =
        R"({"name":"a","des":"a","key":"pass_ta","num":1,"reward":[1503],"rewardcount":[5]})";
    // Builds an otherwise valid event from a key, a start date and a task list, so each case below
    // differs from a good file in one place.
    auto event = [&](const std::string& key, const std::string& start, const std::string& tasks) {
        return R"({"storekey":")" + key + R"(","activityname":"a","activitydes":"b","startday":")" + start +
               R"(","activitytype":"t","isRepeat":true,"longtime":7,"activitys":[)" + tasks + "]}";
    };
    // One more task than the four of the bundle's event, which is refused as a whole and not cut
    // down.
    const std::string five = task + "," + task + "," + task + "," + task + "," + task;
    // With the bundle's own file out of the way, an event can only come from the text that is
    // loaded here.
    useBundleWithout({"activitys"});
    // In order: an array where an object is expected, text that is no JSON, a start that is no
    // date, month 13, 30 February, too many tasks, an unknown event, two rewards with one count, a
    // task without its number and rewards, and an event with nothing but its key.
    for (const std::string& text :
         {std::string("[1, 2]"), std::string("not json"), event("guoqingactivity", "soon", task),
          event("guoqingactivity", "2016-13-1", task), event("guoqingactivity", "2016-2-30", task),
          event("guoqingactivity", "2016-10-1", five), event("otheractivity", "2016-10-1", task),
          event("guoqingactivity", "2016-10-1",
                R"({"name":"a","des":"a","key":"pass_ta","num":1,"reward":[1503,-100],"rewardcount":[5]})"),
          event("guoqingactivity", "2016-10-1",
                R"({"name":"a","des":"a","key":"pass_ta","reward":[],"rewardcount":[]})"),
          std::string(R"({"storekey":"guoqingactivity"})")}) {
        SCOPED_TRACE(text);
        GuoqingActivityData::destroyInstance();
        EXPECT_EQ(national()->event(kKey), nullptr) << "no file, no event";
        EXPECT_FALSE(national()->loadText("test", text));
        EXPECT_EQ(national()->event(kKey), nullptr);
        // After a refused file the queries still answer, with false and 0.
        EXPECT_FALSE(national()->claimTaskReward(kKey, 0));
        EXPECT_EQ(national()->getTaskState(kKey, 0), 0);
    }
    // The same builder with no defect loads, which shows that the refusals above come from the
    // defects and not from the template.
    EXPECT_TRUE(national()->loadText("test", event("guoqingactivity", "2016-10-1", task)));
    ASSERT_NE(national()->event(kKey), nullptr);
}

} // namespace
