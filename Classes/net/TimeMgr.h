// The online clock: seconds read from the server clock and advanced once a second on the main thread.
// A fetch runs on a worker thread of its own, one at a time; its text comes back to the main thread,
// where the clock is set and every registered countdown node resynchronises, in registration order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ground/GameSingleton.h"

namespace tessel {
class Scheduler;
}
class TimeCountDownNode;

class TimeMgr : public GameSingleton<TimeMgr> {
public:
    /// Gives the online-time string ("%d-%d-%d-%d-%d" or "error"); called on the worker thread.
    using TimeSource = std::function<std::string()>;

    /// Replaces where fetches read the time (getOnlineTimeString by default; tests install their own).
    /// Applies to fetches that start afterwards. Main thread.
    static void setTimeSource(TimeSource source);

    /// Seconds of an online-time string counted from the start of 1 January 2016 (so a 2016 date gives
    /// day of year x 86400 + hour x 3600 + minute x 60 + second, and the count runs on across New
    /// Year); nothing for "error", a malformed text or a date outside the 32-bit range.
    static std::optional<int32_t> secondsOf(const std::string& onlineTime);

    /// Starts a fetch on a worker thread unless one is under way; the clock is invalid until it ends.
    /// A thread that cannot start leaves the clock invalid, logged, and the next call tries again.
    void startThread();
    /// Advances a valid clock by one second; the main menu calls it once a second.
    void tick();
    bool hasOnlineTime() const { return _valid; }
    /// Whether the last fetch found no time.
    bool hasError() const { return _error; }
    bool isFetching() const { return _fetching; }
    int32_t getSeconds() const { return _seconds; }
    /// Sets a valid clock directly (tests, and a clock read elsewhere); no node is told.
    void setSeconds(int32_t seconds);

    /// Registers a countdown node (not retained); the node unregisters itself when destroyed.
    void addNode(TimeCountDownNode* node);
    /// Takes out the node's first registration; an unknown node changes nothing.
    void removeNode(TimeCountDownNode* node);

private:
    friend class GameSingleton<TimeMgr>;
    /// Starts the first fetch.
    TimeMgr();
    /// Waits for a fetch under way (at most its time-out) so that no thread outlives the clock.
    ~TimeMgr();

    void finishFetch(uint64_t fetchId, const std::string& text);

    int32_t _seconds = 0;
    bool _valid = false;
    bool _error = false;
    std::vector<TimeCountDownNode*> _nodes;
    bool _fetching = false;
    uint64_t _fetchId = 0;
    std::thread _worker;
    tessel::Scheduler* _scheduler = nullptr; // retained while the clock lives
};
