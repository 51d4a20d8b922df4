/*
 * Reads an event table into checked records, opens those running on the server day and derives
 * each task's state from the counters in the save data. A record enters _events only after
 * readEvent has checked it whole, so later code may index its reward and count lists in parallel.
 * Progress runs from getProgressValue through getTaskProgress to getTaskState, which
 * claimTaskReward asks before it pays. Only the taken mark is stored; whether a task is reached is
 * worked out anew at each call. Callbacks must be set before openEvents, which acts once.
 */
#include "activities/GuoqingActivityData.h"

#include <utility>

#include "activities/ActivityRewards.h"
#include "activities/TimedActivityMgr.h"
#include "base/Log.h"
#include "data/ResMgr.h"
#include "data/TableReader.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "net/GameCalendar.h"

using tessel::log;

namespace {

constexpr const char* kFifthCharacterGood = "item_good_player_4";
constexpr int kFifthCharacterRole = 4;
constexpr const char* kPassMission = "pass_mission";
// The save data keeps task flags for these two event keys only.
constexpr const char* kSavedKeys[] = {"moonactivity", "guoqingactivity"};

bool isSavedKey(const std::string& key) {
    for (const char* saved : kSavedKeys) {
        if (key == saved) {
            return true;
        }
    }
    return false;
}

// A whole number of one to four digits.
bool parseNumber(const std::string& text, int32_t& out) {
    // Four digits cap the value at 9999, so the sum below cannot overflow. Empty text is refused
    // here because the loop would otherwise pass it as 0. Leading zeros are fine: "07" gives 7.
    if (text.empty() || text.size() > 4) {
        return false;
    }
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

} // namespace

GuoqingActivityData::GuoqingActivityData() {
    // The menu is looked up when the callback runs, so this object can be built before a menu
    // exists; with none at that moment the call does nothing.
    _callbacks[kEventKey] = [](int32_t day) {
        if (GameMenu* menu = GameMenu::current()) {
            menu->initGuoqingActivity(day);
        }
    };
    load();
}

void GuoqingActivityData::load() {
    if (_loaded) {
        return;
    }
    // Set before the read, so a failed read is not tried again either.
    _loaded = true;
    TableReader reader(kFile, true);
    if (!reader.ok() || !readEvent(reader)) {
        log("national day: '%s' gives no event", kFile);
    }
}

bool GuoqingActivityData::loadText(const std::string& source, const std::string& json) {
    TableReader reader(source, json, false);
    return reader.ok() && readEvent(reader);
}

bool GuoqingActivityData::readEvent(TableReader& reader) {
    const TableReader::Value& root = reader.root();
    if (!root.IsObject()) {
        return reader.fail("root", "is no object");
    }
    // Everything is gathered in this local record; a return on any defect drops it and leaves
    // _events untouched.
    Event record;
    record.storeKey = reader.string(root, "storekey");
    record.name = reader.string(root, "activityname");
    record.des = reader.string(root, "activitydes");
    record.startDay = reader.string(root, "startday");
    record.type = reader.string(root, "activitytype");
    record.isRepeat = reader.boolean(root, "isRepeat");
    record.longTime = reader.integer(root, "longtime");
    if (const TableReader::Value* tasks = reader.array(root, "activitys")) {
        for (rapidjson::SizeType i = 0; i < tasks->Size() && reader.ok(); ++i) {
            const TableReader::Value* object = reader.objectOf(&(*tasks)[i], TableLabel("activitys", i));
            if (!object) {
                break;
            }
            Task t;
            t.name = reader.string(*object, "name");
            t.des = reader.string(*object, "des");
            t.key = reader.string(*object, "key");
            t.num = reader.integer(*object, "num");
            t.reward = reader.integers(*object, "reward");
            t.rewardCount = reader.integers(*object, "rewardcount");
            // claimTaskReward walks reward and takes rewardCount at the same index, so a shorter
            // count list would be read past its end.
            if (t.reward.size() != t.rewardCount.size()) {
                return reader.fail(TableLabel("activitys", i), "has rewards and counts of unequal lengths");
            }
            record.tasks.push_back(std::move(t));
        }
    }
    // The field reads above are not checked one by one; this single test covers them before their
    // values are used.
    if (!reader.ok()) {
        return false;
    }
    // Needed only as the output of the date check below; openEvents works the day number out again
    // from the stored text.
    int32_t start = 0;
    if (!isSavedKey(record.storeKey)) {
        return reader.fail("storekey", "is no event the save data keeps");
    }
    if (record.tasks.size() > size_t(kMaxTasks)) {
        return reader.fail("activitys", "holds more than four tasks");
    }
    if (record.longTime <= 0) {
        return reader.fail("longtime", "is not a length in days");
    }
    if (!startDayNumber(record.startDay, start)) {
        return reader.fail("startday", "is not a date \"year-month-day\"");
    }
    const std::string key = record.storeKey;
    // Replaces the whole record of that key, so an event loaded again starts with open false until
    // openEvents sets it.
    _events[key] = std::move(record);
    return true;
}

// Splits at the first two hyphens, so "2016-10-1" gives 2016, 10 and 1. A third hyphen would land
// in the day part, where parseNumber refuses it as a non-digit. outDay is written only on success.
bool GuoqingActivityData::startDayNumber(const std::string& text, int32_t& outDay) {
    const size_t first = text.find('-');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    int32_t year = 0, month = 0, day = 0;
    if (!parseNumber(text.substr(0, first), year) ||
        !parseNumber(text.substr(first + 1, second - first - 1), month) ||
        !parseNumber(text.substr(second + 1), day)) {
        return false;
    }
    // The order matters: the month is known to be 1 to 12 before getDaysInMonth is asked.
    // "2016-2-30" fails on the last test, as that February has 29 days.
    if (year < 2016 || year > 2100 || month < 1 || month > 12 || day < 1 ||
        day > getDaysInMonth(year, month)) {
        return false;
    }
    outDay = TimedActivityMgr::dayNumber(year, month, day);
    return true;
}

void GuoqingActivityData::setCallback(const std::string& eventKey,
                                      std::function<void(int32_t day)> callback) {
    _callbacks[eventKey] = std::move(callback);
}

void GuoqingActivityData::openEvents(int32_t serverDay) {
    if (_opened) {
        return;
    }
    _opened = true;
    for (auto& [key, record] : _events) {
        int32_t start = 0;
        // The first day counts and the end does not: a start of 111 (1 October 2016) with a length
        // of 7 runs on days 111 to 117 and is over on 118.
        if (!startDayNumber(record.startDay, start) || serverDay < start ||
            serverDay >= start + record.longTime) {
            continue;
        }
        // An event without a callback opens too; resetRepeatingTasks depends on this flag.
        record.open = true;
        auto callback = _callbacks.find(key);
        if (callback != _callbacks.end() && callback->second) {
            callback->second(serverDay);
        }
    }
}

// The pointer leads into the map and survives the adding of other keys, but loading the same key
// again overwrites the event behind it and its task list.
const GuoqingActivityData::Event* GuoqingActivityData::event(const std::string& eventKey) const {
    auto it = _events.find(eventKey);
    return it == _events.end() ? nullptr : &it->second;
}

const GuoqingActivityData::Task* GuoqingActivityData::task(const std::string& eventKey, int index) const {
    const Event* record = event(eventKey);
    if (!record || index < 0 || size_t(index) >= record->tasks.size()) {
        log("national day: no task %d of event '%s'", index, eventKey.c_str());
        return nullptr;
    }
    return &record->tasks[size_t(index)];
}

// The key "pass_mission" is not known here and would give 0; getTaskProgress counts that one
// itself.
int32_t GuoqingActivityData::getProgressValue(const std::string& key) const {
    const SaveRecord& save = UserData::getInstance()->current();
    if (key == "pass_guanqia") {
        return save.dayPass;
    }
    if (key == "pass_ta") {
        return save.dayTa;
    }
    if (key == "payrmb") {
        return save.payRmb;
    }
    if (key == "payrmb_guoqing") {
        return save.payRemGuoqing;
    }
    return 0;
}

// For a "pass_mission" task this and getTaskState call each other: the count asks for the state of
// the other tasks, which asks for their progress. Skipping tasks of that key ends the recursion
// after one level. With a target of 3, two reached tasks and one taken give 3, and the task is
// reached.
int32_t GuoqingActivityData::getTaskProgress(const std::string& eventKey, int index) const {
    const Task* t = task(eventKey, index);
    if (!t) {
        return 0;
    }
    if (t->key != kPassMission) {
        return getProgressValue(t->key);
    }
    // The other tasks done or taken; tasks of this same key are not counted, so none counts itself.
    const Event* record = event(eventKey);
    int32_t done = 0;
    for (size_t i = 0; i < record->tasks.size(); ++i) {
        if (record->tasks[i].key != kPassMission && getTaskState(eventKey, int(i)) != 0) {
            ++done;
        }
    }
    return done;
}

int GuoqingActivityData::getTaskState(const std::string& eventKey, int index) const {
    const Task* t = task(eventKey, index);
    if (!t) {
        return 0;
    }
    // The taken mark is tested first, so a claimed task stays at 2 even when its counter later
    // falls below the target.
    if (UserData::getInstance()->getActivityRewardGet(eventKey, index) == 2) {
        return 2;
    }
    return getTaskProgress(eventKey, index) >= t->num ? 1 : 0;
}

int32_t GuoqingActivityData::getTaskTarget(const std::string& eventKey, int index) const {
    const Task* t = task(eventKey, index);
    return t ? t->num : 0;
}

bool GuoqingActivityData::claimTaskReward(const std::string& eventKey, int index) {
    const Task* t = task(eventKey, index);
    if (!t || getTaskState(eventKey, index) != 1) {
        return false;
    }
    UserData* data = UserData::getInstance();
    RewardList rewards;
    bool fifthCharacter = false;
    for (size_t k = 0; k < t->reward.size(); ++k) {
        // The character is kept out of the reward list because it is given directly below, not
        // through the pop-up.
        if (t->reward[k] == kFifthCharacter) {
            fifthCharacter = true;
        } else {
            activity_rewards::appendSplit(rewards, t->reward[k], t->rewardCount[k]);
        }
    }
    // The list goes first: with nothing to show it the task stays claimable and nothing is given.
    if (!rewards.empty() && !activity_rewards::showOnMainMenu(rewards)) {
        return false;
    }
    if (fifthCharacter) {
        // Ownership is read from the same good that is added below, so a second grant finds it and
        // shows the message instead. The task is marked taken in both cases.
        if (data->getItemCount(kFifthCharacterGood, false) != 0) {
            showMessageBox("role_have_buy");
        } else {
            data->addItem(kFifthCharacterGood, 1, false);
            TeamRosterMgr::getInstance()->unlockRole(kFifthCharacterRole);
        }
    }
    // Comes last, so that the early return above leaves the task at state 1 and the player can
    // claim again.
    data->setActivityRewardGet(eventKey, index, 2);
    return true;
}

void GuoqingActivityData::resetRepeatingTasks() {
    UserData* data = UserData::getInstance();
    for (const auto& [key, record] : _events) {
        // The open flag is set by openEvents alone, so a reset before that call changes nothing.
        if (!record.isRepeat || !record.open) {
            continue;
        }
        for (size_t i = 0; i < record.tasks.size(); ++i) {
            // Only the mark is cleared, not the counters: a task whose counter still meets its
            // target is claimable again at once.
            data->setActivityRewardGet(key, int(i), 0);
        }
    }
}
