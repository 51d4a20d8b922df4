// The national-day event read from the enciphered data file "activitys/Guoqing.b": its dates, its
// tasks (progress keys, targets and rewards), the claim of a task's reward and the daily reset of the
// repeating tasks. A file that is missing or ill-formed gives no event. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ground/GameSingleton.h"

class TableReader;

class GuoqingActivityData : public GameSingleton<GuoqingActivityData> {
public:
    static constexpr const char* kFile = "activitys/Guoqing.b";
    static constexpr const char* kEventKey = "guoqingactivity";
    static constexpr int kMaxTasks = 4;
    /// The reward id of the fifth character.
    static constexpr int32_t kFifthCharacter = 10000;

    struct Task {
        std::string name, des, key;
        int32_t num = 0;
        std::vector<int32_t> reward, rewardCount;
    };
    struct Event {
        std::string storeKey, name, des, startDay, type;
        bool isRepeat = false;
        int32_t longTime = 0;
        std::vector<Task> tasks;
        bool open = false;
    };

    /// Reads the file once (later calls do nothing); a defect is logged and leaves no event.
    void load();
    /// Reads an event from JSON text already deciphered (the file's content); false when it is
    /// ill-formed (logged), the events then as they were.
    bool loadText(const std::string& source, const std::string& json);

    /// Only the first call of a run acts: the events running on the server day open and their
    /// callbacks (the main menu's national-day button) are called with the day.
    void openEvents(int32_t serverDay);
    /// Today's counter behind a progress key; 0 for a key of none.
    int32_t getProgressValue(const std::string& key) const;
    /// 0 for an unknown event or task (logged).
    int32_t getTaskProgress(const std::string& eventKey, int index) const;
    /// 0 open, 1 reached, 2 taken.
    int getTaskState(const std::string& eventKey, int index) const;
    int32_t getTaskTarget(const std::string& eventKey, int index) const;
    /// Gives a reached task's rewards (the fifth character, or the message "role_have_buy" when it is
    /// owned; the others through the pop-up on the main menu, parts split) and marks it taken. A task
    /// not reached, already taken or unknown gives nothing; false then. Does not save.
    bool claimTaskReward(const std::string& eventKey, int index);
    /// The tasks of every open repeating event back to open.
    void resetRepeatingTasks();

    const Event* event(const std::string& eventKey) const;
    bool isLoaded() const { return _loaded; }
    /// Replaces the callback of an event's key (the main menu's by default).
    void setCallback(const std::string& eventKey, std::function<void(int32_t day)> callback);

private:
    friend class GameSingleton<GuoqingActivityData>;
    GuoqingActivityData();

    /// Takes the event of a reader's root; false (logged) when it is ill-formed.
    bool readEvent(TableReader& reader);
    const Task* task(const std::string& eventKey, int index) const;
    /// The day number of the event's first day; false for a date that does not parse.
    static bool startDayNumber(const std::string& text, int32_t& outDay);

    std::map<std::string, Event> _events;
    std::map<std::string, std::function<void(int32_t)>> _callbacks;
    bool _loaded = false;
    bool _opened = false;
};
