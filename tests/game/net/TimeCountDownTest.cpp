// The online clock's fetch on its worker and the countdown nodes over it: saved durations and starts,
// ticks stepped at a fixed frame time, pauses while the clock is invalid, mode 1, New Year, restarts
// and what the save keeps.
#include "net/TimeCountDownNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "data/UserData.h"
#include "net/NetTestSupport.h"
#include "net/TimeMgr.h"

using net_test::onlineTime;
using net_test::runFramesUntil;
using net_test::setClock;

namespace {

constexpr int32_t kDay = 86400;

// Nodes started through startNode() share the one ticks vector, so a test that starts a second
// node or needs a fresh list clears it first.
class TimeCountDownTest : public NetTest {
protected:
    SaveRecord& record() { return UserData::getInstance()->current(); }

    // A started node, running as in a scene, that records every tick.
    TimeCountDownNode* startNode(int32_t duration, int slot, int mode) {
        // create() gives null for a slot out of range and startNode() passes that on. The tick
        // callback is set before start(), so no early tick can be missed. onEnter() is called by
        // hand because the node has no scene, so every test that uses the helper also calls
        // onExit() itself.
        TimeCountDownNode* node = TimeCountDownNode::create(duration, slot, mode);
        if (node) {
            node->setTickCallback([this](int32_t remaining) { ticks.push_back(remaining); });
            node->onEnter();
            node->start();
        }
        return node;
    }
    // Steps frames of 1/60 s until that many more ticks came (bounded).
    void runTicks(size_t count) {
        // The target is relative to the ticks already recorded, so runs can follow one another.
        // The bound of 600 frames is 10 s of stepped time; if the ticks stop coming, the loop ends
        // and the caller's comparison of ticks fails instead of hanging.
        const size_t wanted = ticks.size() + count;
        for (int frame = 0; frame < 60 * 10 && ticks.size() < wanted; ++frame) {
            tessel::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        }
    }

    std::vector<int32_t> ticks;
};

TEST_F(TimeCountDownTest, AFetchSetsTheClockThenTellsEveryNodeInRegistrationOrder) {
    TimeMgr::setTimeSource([] { return onlineTime(2016, 311, 8, 49, 37); });
    std::vector<std::string> told;
    TimeCountDownNode* nodes[3] = {};
    // The nodes are made in the order 2, 0, 1, so that creation order differs from slot order and
    // the expected list below can tell the two apart.
    for (int slot : {2, 0, 1}) {
        nodes[slot] = TimeCountDownNode::create(10, slot, 0);
        ASSERT_NE(nodes[slot], nullptr);
        nodes[slot]->setClockCallback([&told, slot, node = nodes[slot]] {
            told.push_back(std::to_string(slot) + (node->isSynced() ? " synced" : " waiting"));
        });
    }
    TimeMgr* clock = TimeMgr::getInstance();
    ASSERT_TRUE(runFramesUntil([clock] { return !clock->isFetching(); }));
    EXPECT_TRUE(clock->hasOnlineTime());
    // Day 311 counts as 311 full days: 311 x 86400 = 26870400, plus 8:49:37 = 31777, gives
    // 26902177.
    EXPECT_EQ(clock->getSeconds(), 26902177);
    EXPECT_EQ(told, (std::vector<std::string>{"2 synced", "0 synced", "1 synced"}));
    clock->tick();
    EXPECT_EQ(clock->getSeconds(), 26902178);

    // A failed fetch leaves the clock invalid until the next one; ticks do not move it.
    TimeMgr::setTimeSource([] { return std::string("error"); });
    told.clear();
    clock->startThread();
    // Read before any frame is run: once a new fetch has started, the earlier valid time must no
    // longer be reported.
    EXPECT_FALSE(clock->hasOnlineTime());
    ASSERT_TRUE(runFramesUntil([clock] { return !clock->isFetching(); }));
    EXPECT_FALSE(clock->hasOnlineTime());
    EXPECT_TRUE(clock->hasError());
    clock->tick();
    EXPECT_EQ(clock->getSeconds(), 26902178);
    // A failed fetch calls the callbacks as well, in the same order, but the nodes stay unsynced.
    EXPECT_EQ(told, (std::vector<std::string>{"2 waiting", "0 waiting", "1 waiting"}));
}

TEST_F(TimeCountDownTest, OneFetchRunsAtATimeOffTheMainThread) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    std::atomic<bool> offMain{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    TimeMgr::setTimeSource([&, released] {
        ++calls;
        offMain = std::this_thread::get_id() != mainThread;
        // The worker blocks here until the test sets the promise, so the startThread() calls below
        // surely meet a fetch that is still running. The future is captured by value, so the
        // source owns its copy.
        released.wait();
        return onlineTime(2016, 2, 0, 0, 0);
    });
    TimeMgr* clock = TimeMgr::getInstance();
    clock->startThread();
    clock->startThread();
    // This has to come before the wait: with the worker still blocked, the frames would run to
    // their bound and the fetch would never end.
    release.set_value();
    ASSERT_TRUE(runFramesUntil([clock] { return !clock->isFetching(); }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(offMain.load());
    EXPECT_EQ(clock->getSeconds(), 2 * kDay);
    clock->startThread(); // the finished worker is joined and a new one starts
    ASSERT_TRUE(runFramesUntil([clock] { return !clock->isFetching(); }));
    // The shared future is already set, so the second fetch passes the wait at once and only adds
    // to the count.
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(TimeCountDownTest, ASavedDurationWinsAndATwoSecondCountdownReportsOneZeroThenMinusOne) {
    record().boxCountdown[3] = 600;
    TimeCountDownNode* kept = TimeCountDownNode::create(20, 3, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getDuration(), 600);
    // Slots run from 0 to 4; the values just outside, 5 and -1, give no node.
    EXPECT_EQ(TimeCountDownNode::create(20, 5, 0), nullptr);
    EXPECT_EQ(TimeCountDownNode::create(20, -1, 0), nullptr);

    ASSERT_TRUE(setClock(onlineTime(2016, 100, 12, 0, 0)));
    TimeCountDownNode* node = startNode(2, 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(record().boxCountdown[0], 2);
    EXPECT_EQ(record().boxCountdownStart[0], 100 * kDay + 12 * 3600);
    EXPECT_TRUE(node->isCounting());
    runTicks(4);
    // The tick that reaches 0 reports 0; later ticks report -1 and go no lower.
    EXPECT_EQ(ticks, (std::vector<int32_t>{1, 0, -1, -1}));
    EXPECT_FALSE(node->isCounting());
    // The clock runs on after the countdown has ended: four ticks move it four seconds past noon,
    // though only two belonged to the countdown.
    EXPECT_EQ(node->getNow(), 100 * kDay + 12 * 3600 + 4);
    node->onExit();
}

TEST_F(TimeCountDownTest, AnInvalidClockPausesTheCountdownUntilAFetchResyncsItFromTheSavedStart) {
    const int32_t start = 50 * kDay;
    record().boxCountdown[1] = 100;
    record().boxCountdownStart[1] = start;
    TimeCountDownNode* node = startNode(999, 1, 0);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(runFramesUntil([] { return !TimeMgr::getInstance()->isFetching(); }));
    EXPECT_TRUE(node->isWaiting());
    ticks.clear();
    // 150 frames are 2.5 s, long enough for two ticks if the node were counting.
    for (int frame = 0; frame < 150; ++frame) {
        tessel::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(node->getRemaining(), 100);

    ASSERT_TRUE(setClock(onlineTime(2016, 50, 0, 0, 30)));
    EXPECT_FALSE(node->isWaiting());
    // The saved 100 wins over the 999 passed in, and the clock stands 30 s after the saved start:
    // 100 - 30 = 70.
    EXPECT_EQ(node->getRemaining(), 70);
    runTicks(1);
    EXPECT_EQ(ticks, (std::vector<int32_t>{69}));
    node->onExit();
}

TEST_F(TimeCountDownTest, SynchronisingCountsTheSavedStartAsTheModeAndTheCalendarSay) {
    struct Row {
        const char* name;
        int mode;
        int32_t savedStart;
        std::string clock;
        int32_t atStart;    // remaining after start
        int32_t afterFetch; // remaining after the next fetch of the same time
    };
    // New Year: day 366 at 86390 s is 10 s before midnight and the clock 10 s after it, so 600 -
    // 20 = 580. The last row shows that the remainder is not held at 0: 600 - 49 x 86400 =
    // -4233000.
    const Row rows[] = {
        {"mode 0 counts the elapsed time", 0, 50 * kDay, onlineTime(2016, 50, 0, 0, 30), 570, 570},
        {"mode 1 starts full, the next fetch counts", 1, 50 * kDay, onlineTime(2016, 50, 0, 0, 30), 600, 570},
        {"across New Year", 0, 366 * kDay + 86390, onlineTime(2017, 1, 0, 0, 10), 580, 580},
        {"a start in the future leaves nothing", 0, 60 * kDay, onlineTime(2016, 50, 0, 0, 0), 0, 0},
        {"run out long ago", 0, 1 * kDay, onlineTime(2016, 50, 0, 0, 0), 600 - 49 * kDay, 600 - 49 * kDay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Duration and start are written anew for each row, as the rows share slot 4 and a node
        // saves its own countdown there.
        record().boxCountdown[4] = 600;
        record().boxCountdownStart[4] = row.savedStart;
        ASSERT_TRUE(setClock(row.clock));
        TimeCountDownNode* node = startNode(600, 4, row.mode);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getRemaining(), row.atStart);
        // The same time is fetched again, so only a mode that treats start and fetch differently
        // can change the remainder.
        ASSERT_TRUE(setClock(row.clock));
        EXPECT_EQ(node->getRemaining(), row.afterFetch);
        node->onExit();
    }
    // A duration of 0 or less has run out at the first tick.
    record().boxCountdown[2] = -5;
    ticks.clear();
    TimeCountDownNode* over = startNode(10, 2, 0);
    ASSERT_NE(over, nullptr);
    runTicks(2);
    EXPECT_EQ(ticks, (std::vector<int32_t>{-1, -1}));
    over->onExit();
}

TEST_F(TimeCountDownTest, ARestartIsSavedAndANodeMadeLaterContinuesIt) {
    ASSERT_TRUE(setClock(onlineTime(2016, 10, 0, 0, 0)));
    TimeCountDownNode* node = startNode(30, 0, 0);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(setClock(onlineTime(2016, 10, 0, 0, 20)));
    EXPECT_EQ(node->getRemaining(), 10);
    node->restart(50);
    EXPECT_EQ(node->getRemaining(), 50);
    // Taken off its screen, the node ends; its end saves, and the next run reads the countdown back.
    node->onExit();
    node->cleanup();
    // Clearing the pool drops the reference that create() left there, which lets the node end now;
    // the pointer must not be used after this.
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().boxCountdown[0], 50);
    // The restart moved the start to the clock's time at that moment, 10 x 86400 + 20, not the
    // time of the first start.
    EXPECT_EQ(UserData::getInstance()->current().boxCountdownStart[0], 10 * kDay + 20);
    TimeCountDownNode* later = startNode(999, 0, 0);
    ASSERT_NE(later, nullptr);
    // The clock has not moved since the restart, so nothing has elapsed and the full 50 remain,
    // not the 999 asked for.
    EXPECT_EQ(later->getRemaining(), 50);
    later->onExit();
}

} // namespace
