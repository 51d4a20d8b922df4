/*
 * Keeps a seconds counter that a worker thread's reading sets and tick advances. startThread marks
 * the clock invalid and runs the time source on the worker, which passes the text to the engine
 * thread through the scheduler. There finishFetch parses it, sets the clock or the error flag, and
 * tells the registered countdown nodes. The worker does not touch the clock's members, so they
 * need no lock.
 */
#include "net/TimeMgr.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "data/SaveKeys.h"
#include "data/TextUtils.h"
#include "net/GameCalendar.h"
#include "net/OnlineTime.h"
#include "net/TimeCountDownNode.h"

namespace {

// Empty until setTimeSource is called; startThread then falls back to getOnlineTimeString.
TimeMgr::TimeSource s_source;
// Unique across clock instances, so that a result queued for a clock since destroyed is dropped.
std::atomic<uint64_t> s_nextFetchId{1};

// Nine digits at most, so the value fits 32 bits (up to 999999999). Signs and spaces are refused,
// and with them "error".
bool isNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

void TimeMgr::setTimeSource(TimeSource source) {
    s_source = std::move(source);
}

std::optional<int32_t> TimeMgr::secondsOf(const std::string& onlineTime) {
    std::vector<std::string> parts;
    splitString(onlineTime, "-", parts);
    if (parts.size() != 5 || !std::all_of(parts.begin(), parts.end(), isNumber)) {
        return std::nullopt;
    }
    const int32_t year = parseSaveInt(parts[0]);
    const int32_t day = parseSaveInt(parts[1]);
    const int32_t hour = parseSaveInt(parts[2]);
    const int32_t minute = parseSaveInt(parts[3]);
    // A second of 60 is let through below, as a leap second can give it.
    const int32_t second = parseSaveInt(parts[4]);
    // The year bound keeps the day walk short and the count inside 32 bits (2084 would overflow).
    if (year < 1950 || year > 2080 || day < 1 || day > (isLeapYear(year) ? 366 : 365) || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    const int64_t days = getDaysBetween(2016, 0, year, day);
    // "2016-164-8-5-9" gives 164 * 86400 + 8 * 3600 + 5 * 60 + 9 = 14198709. Days are counted from
    // day 0 of 2016, so midnight on 1 January 2016 is 86400, not 0. The sum is made in 64 bits and
    // checked before it is narrowed.
    const int64_t seconds = days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
    if (seconds < INT32_MIN || seconds > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(seconds);
}

TimeMgr::TimeMgr() {
    startThread();
}

TimeMgr::~TimeMgr() {
    // The join comes before the release because the worker uses the scheduler through a plain
    // pointer. A thread still joinable when destroyed would also end the program.
    if (_worker.joinable()) {
        _worker.join();
    }
    if (_scheduler) {
        _scheduler->release();
    }
}

void TimeMgr::startThread() {
    if (_fetching) {
        return;
    }
    // The last worker handed its text over already (fetching was cleared then): it has ended or is
    // about to.
    if (_worker.joinable()) {
        _worker.join();
    }
    tessel::Scheduler* scheduler = tessel::Director::getInstance()->getScheduler();
    // The scheduler is retained once and kept across fetches; a different one is retained before
    // the old one is let go.
    if (scheduler != _scheduler) {
        scheduler->retain();
        if (_scheduler) {
            _scheduler->release();
        }
        _scheduler = scheduler;
    }
    _valid = false;
    _error = false;
    _fetching = true;
    _fetchId = s_nextFetchId.fetch_add(1);
    const uint64_t fetchId = _fetchId;
    // Copied here, on the calling thread, so a later setTimeSource does not touch what the worker
    // is running.
    TimeSource source = s_source ? s_source : TimeSource(getOnlineTimeString);
    // Announced, so that a run on a fixed frame step can wait for the reading.
    scheduler->expectFunction();
    try {
        _worker = std::thread([scheduler, fetchId, source = std::move(source)] {
            std::string text = source();
            scheduler->performExpectedFunctionInEngineThread([fetchId, text = std::move(text)] {
                if (TimeMgr::hasInstance()) {
                    TimeMgr::getInstance()->finishFetch(fetchId, text);
                }
            });
        });
    } catch (const std::system_error& error) {
        tessel::log("clock: cannot start the clock's thread: %s; the clock stays unset", error.what());
        // Takes back the announcement made above, since no function will be queued to meet it.
        scheduler->dropExpectedFunction();
        _fetching = false;
    }
}

void TimeMgr::finishFetch(uint64_t fetchId, const std::string& text) {
    // Drops a text that belongs to another fetch, such as one queued by a clock that has since
    // been replaced.
    if (fetchId != _fetchId || !_fetching) {
        return;
    }
    if (const std::optional<int32_t> seconds = secondsOf(text)) {
        _seconds = *seconds;
        _valid = true;
    } else {
        if (text != "error") {
            tessel::log("clock: the time source gave '%s', not a time", text.substr(0, 64).c_str());
        }
        // The clock stays invalid as startThread left it, and _seconds keeps its old value. The
        // nodes are told all the same, so that they go into waiting.
        _error = true;
    }
    // A node's callback may register or remove nodes: walk a copy, skipping those gone meanwhile.
    const std::vector<TimeCountDownNode*> nodes = _nodes;
    for (TimeCountDownNode* node : nodes) {
        // Compares addresses without following them, so a node destroyed by an earlier callback is
        // not touched.
        if (std::find(_nodes.begin(), _nodes.end(), node) != _nodes.end()) {
            node->clearSynced();
            node->onOnlineTimeUpdated();
        }
    }
    // Cleared last: a callback that calls startThread during the walk returns at once instead of
    // starting another fetch in the middle of it.
    _fetching = false;
}

void TimeMgr::tick() {
    // An invalid clock stands still, and a valid one stops at the largest value instead of
    // overflowing.
    if (_valid && _seconds < INT32_MAX) {
        _seconds += 1;
    }
}

void TimeMgr::setSeconds(int32_t seconds) {
    // Does not cancel a fetch under way: if that succeeds, its reading replaces this one.
    _seconds = seconds;
    _valid = true;
    _error = false;
}

void TimeMgr::addNode(TimeCountDownNode* node) {
    if (node) {
        _nodes.push_back(node);
    }
}

void TimeMgr::removeNode(TimeCountDownNode* node) {
    // A node added twice needs two calls. The erase keeps the order of the others, which is the
    // order finishFetch tells them in.
    const auto found = std::find(_nodes.begin(), _nodes.end(), node);
    if (found != _nodes.end()) {
        _nodes.erase(found);
    }
}
