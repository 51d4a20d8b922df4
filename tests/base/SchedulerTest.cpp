/*
 * Drives a Scheduler by calling update() by hand with chosen deltas and compares what the
 * callbacks wrote down. One update runs the per-frame callbacks by priority, then the timers, then
 * the functions queued for the engine thread, and several cases change the schedule from inside
 * that pass. A timer's first update only starts its clock, so the timer cases spend one frame
 * before they expect a firing. Many targets are just the addresses of local variables, which serve
 * as keys.
 */
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TesselTest.h"

namespace tessel {
namespace {

// A target with a selector for the member-function timers and an update for scheduleUpdate.
class Target : public Ref {
public:
    explicit Target(std::vector<std::string>* log = nullptr, std::string name = "")
        : _log(log), _name(name) {}
    void tick(float dt) {
        ticks.push_back(dt);
        if (_log) {
            _log->push_back(_name + ".tick");
        }
    }
    void update(float dt) {
        updates.push_back(dt);
        if (_log) {
            _log->push_back(_name + ".update");
        }
    }
    // Deltas in the order of the calls, so the size is also the number of calls.
    std::vector<float> ticks;
    std::vector<float> updates;

private:
    // Not owned, and null when a test needs only the deltas.
    std::vector<std::string>* _log;
    std::string _name;
};

class SchedulerTest : public test::TesselTest {
protected:
    void SetUp() override {
        TesselTest::SetUp();
        scheduler = new Scheduler();
    }
    // The scheduler goes before the base fixture is taken down, the reverse of the order in SetUp.
    void TearDown() override {
        scheduler->release();
        TesselTest::TearDown();
    }
    // Records each firing's argument under a key of its own.
    SchedulerFunc recorder(std::vector<float>* out) {
        // The function keeps only the pointer, so the list must outlive the timer.
        return [out](float dt) { out->push_back(dt); };
    }
    Scheduler* scheduler = nullptr;
    const unsigned int kForever = Timer::kRepeatForever;
};

TEST_F(SchedulerTest, OneUpdateRunsPerFrameCallbacksByPriorityThenTimersThenQueuedFunctions) {
    std::vector<std::string> log;
    // The values are never read; the addresses serve as distinct targets.
    int a, b, c, d, e, f, g, h;
    auto note = [&log](const char* what) { return [&log, what](float) { log.push_back(what); }; };
    // The order of registration differs from the order of priority, so only sorting gives the
    // expected frame. Among equal priorities, here 0 and -1, the earlier registration runs first.
    scheduler->schedulePerFrame(note("pos5"), &a, 5, false);
    scheduler->schedulePerFrame(note("zero-first"), &b, 0, false);
    scheduler->schedulePerFrame(note("neg1"), &c, -1, false);
    scheduler->schedulePerFrame(note("zero-second"), &d, 0, false);
    scheduler->schedulePerFrame(note("neg1-later"), &e, -1, false);
    scheduler->schedulePerFrame(note("system"), &f, Scheduler::kPrioritySystem, false);
    scheduler->schedulePerFrame(note("neg100"), &g, -100, false);
    scheduler->schedulePerFrame(note("pos1"), &h, 1, false);
    int t1, t2;
    // Timers run in the order in which their targets were scheduled, so t2 comes before t1. Both
    // can use the key "k" because a key only has to be unique within its target.
    scheduler->schedule(note("timer-t2"), &t2, 0.0f, kForever, 0.0f, false, "k");
    scheduler->schedule(note("timer-t1"), &t1, 0.0f, kForever, 0.0f, false, "k");
    scheduler->performFunctionInEngineThread([&log] { log.push_back("queued"); });

    scheduler->update(0.016f); // timers only start their clocks in this frame
    scheduler->update(0.016f);
    const std::vector<std::string> frame = {"system",     "neg100",      "neg1", "neg1-later",
                                            "zero-first", "zero-second", "pos1", "pos5"};
    // The first frame gives the eight callbacks and then the queued function, as no timer fires
    // yet. The second gives the eight again and then the two timers; the queued function ran once
    // and is gone.
    std::vector<std::string> expected = frame;
    expected.push_back("queued");
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("timer-t2");
    expected.push_back("timer-t1");
    EXPECT_EQ(log, expected);
}

TEST_F(SchedulerTest, TimerFiringFollowsIntervalRepeatAndDelay) {
    const struct {
        const char* name;
        float interval;
        // Firings after the first one, so 2 means three in all.
        unsigned int repeat;
        // Time until the first firing; 0 means that the first firing comes after one interval.
        float delay;
        std::vector<float> frames; // deltas; the first frame only starts the clock
        // The delta each firing receives: the interval, or the delay for a delayed first firing.
        // With interval 0 it is the frame's own delta.
        std::vector<float> firings;
    } rows[] = {
        {"zero interval fires every later frame with its delta",
         0.0f,
         kForever,
         0.0f,
         {0.1f, 0.2f, 0.0f, 0.3f},
         {0.2f, 0.0f, 0.3f}},
        {"interval 0.5 repeat 2 fires three times",
         0.5f,
         2,
         0.0f,
         {0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"a long frame fires twice and carries the rest",
         0.5f,
         2,
         0.0f,
         {0.1f, 1.2f, 0.3f},
         {0.5f, 0.5f, 0.5f}},
        {"a delay fires first with the delay, then every interval",
         0.5f,
         kForever,
         1.0f,
         {0.0f, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f},
         {1.0f, 0.5f}},
        {"delay and repeat 1: two firings in all",
         0.25f,
         1,
         1.0f,
         {0.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {1.0f, 0.25f}},
    };
    // Example for a delay of 1.0 and an interval of 0.5: after the starting frame, 0.5 + 0.25 +
    // 0.25 reaches 1.0 and fires with 1.0, the next 0.5 fires with 0.5, and the last 0.25 is not
    // enough for another.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int target;
        std::vector<float> firings;
        scheduler->schedule(recorder(&firings), &target, row.interval, row.repeat, row.delay, false, "t");
        for (float dt : row.frames) {
            // Example for the long frame: with interval 0.5, a delta of 1.2 fires twice and leaves
            // 0.2. The next 0.3 makes that 0.5 and brings the third firing, the last one that
            // repeat 2 allows.
            scheduler->update(dt);
        }
        // A wrong count ends the test here, so the loop cannot read past the shorter list.
        ASSERT_EQ(firings.size(), row.firings.size());
        for (size_t i = 0; i < firings.size(); ++i) {
            EXPECT_NEAR(firings[i], row.firings[i], 1e-6f) << "firing " << i;
        }
        // A timer left behind would still write to firings, which ends with this pass, and the
        // next row could meet the old key under the same address.
        scheduler->unscheduleAllForTarget(&target);
    }
}

TEST_F(SchedulerTest, AFinishedTimerIsRemovedAndItsRecordWithIt) {
    int target;
    std::vector<float> firings;
    scheduler->schedule(recorder(&firings), &target, 0.5f, 2, 0.0f, false, "t");
    // The first update starts the clock, the next three fire, and the remaining six must find
    // nothing to run.
    for (int i = 0; i < 10; ++i) {
        scheduler->update(0.5f);
    }
    EXPECT_EQ(firings.size(), 3u);
    // The record is gone: a new timer for the target takes the paused flag it is given.
    std::vector<float> again;
    scheduler->schedule(recorder(&again), &target, 0.0f, kForever, 0.0f, true, "t");
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // Had the old unpaused record survived, the new timer's paused flag would have been ignored
    // and the second update would have fired it.
    EXPECT_TRUE(again.empty());
    scheduler->unscheduleAllForTarget(&target);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainOnlyChangesTheInterval) {
    int target;
    std::vector<float> first;
    std::vector<float> second;
    scheduler->schedule(recorder(&first), &target, 1.0f, kForever, 0.0f, false, "key");
    // For a target and key already in use only the interval is taken over; the new callback, the
    // repeat of 0 and the delay of 5 are dropped.
    scheduler->schedule(recorder(&second), &target, 0.25f, 0, 5.0f, false, "key");
    scheduler->update(0.0f);
    scheduler->update(0.5f);
    // One frame of 0.5 holds two intervals of 0.25. Both firings reach the first callback, and two
    // of them show that the repeat of 0 was not taken.
    EXPECT_EQ(first, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_TRUE(second.empty());
    scheduler->unschedule("key", &target);
}

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfFinishesAndNoSiblingIsSkipped) {
    int target;
    std::vector<std::string> log;
    scheduler->schedule([&log](float) { log.push_back("a"); }, &target, 0.0f, kForever, 0.0f, false, "a");
    scheduler->schedule(
        [&](float) {
            scheduler->unschedule("b", &target);
            log.push_back("b"); // runs after its own removal: the timer is kept alive for the call
        },
        &target, 0.25f, kForever, 0.0f, false, "b");
    // c follows b among the target's timers, so it is the one that would be skipped if b's removal
    // shifted the list under the running loop.
    scheduler->schedule([&log](float) { log.push_back("c"); }, &target, 0.0f, kForever, 0.0f, false, "c");
    scheduler->update(0.0f);
    scheduler->update(1.0f); // b could fire four times; it stops after removing itself
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    scheduler->update(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a", "c"}));
    scheduler->unscheduleAllForTarget(&target);
}

TEST_F(SchedulerTest, ATargetLosingItsLastTimerInItsTurnKeepsARecordGivenANewTimer) {
    int target;
    std::vector<std::string> log;
    scheduler->schedule(
        [&](float) {
            log.push_back("old");
            // For a moment the target has no timers while its turn is still running. Its record
            // must last until the end of that turn, or the timer added next would be lost with it.
            scheduler->unscheduleAllForTarget(&target);
            scheduler->schedule([&log](float) { log.push_back("new"); }, &target, 0.0f, kForever, 0.0f, false,
                                "new");
        },
        &target, 0.0f, kForever, 0.0f, false, "old");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
    // The record survived its empty turn, so the new timer runs: its first update starts its clock.
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"old", "new"}));
    scheduler->unscheduleAllForTarget(&target);
}

TEST_F(SchedulerTest, UnschedulingAnUpdateDuringTheUpdateOnlyMarksIt) {
    int self, other;
    int selfCalls = 0;
    int otherCalls = 0;
    scheduler->schedulePerFrame(
        [&](float) {
            ++selfCalls;
            // This entry's own callback is running, so the entry is only marked here and must stay
            // valid until the call returns.
            scheduler->unscheduleUpdate(&self);
            scheduler->unscheduleUpdate(&other);
        },
        &self, 0, false);
    scheduler->schedulePerFrame([&](float) { ++otherCalls; }, &other, 1, false);
    scheduler->update(0.1f);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0); // marked before its turn came
    scheduler->update(0.1f);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0);
}

// A target registered again outside an update takes the new priority, also when that priority is the
// one of the first entry of its list; with its own priority again it keeps its place and its callback.
TEST_F(SchedulerTest, ReRegisteringOutsideAnUpdateMovesTheEntryToItsNewPriority) {
    std::vector<std::string> log;
    int first, moved, middle;
    auto note = [&log](const char* what) { return [&log, what](float) { log.push_back(what); }; };
    scheduler->schedulePerFrame(note("first"), &first, -100, false);
    scheduler->schedulePerFrame(note("middle"), &middle, -50, false);
    scheduler->schedulePerFrame(note("moved"), &moved, -1, false);
    // The priority -100 is already held by "first", so the moved entry lines up behind it and
    // takes the new callback along.
    scheduler->schedulePerFrame(note("moved again"), &moved, -100, false);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "moved again", "middle"}));

    log.clear();
    scheduler->schedulePerFrame(note("middle, new"), &middle, -50, false);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "moved again", "middle"})) << "same priority: kept";
    for (int* target : {&first, &moved, &middle}) {
        scheduler->unscheduleUpdate(target);
    }
}

TEST_F(SchedulerTest, ReRegisteringDuringTheUpdateRevivesTheEntryWithItsOldPriority) {
    std::vector<std::string> log;
    int reviver, revived, middle;
    scheduler->schedulePerFrame(
        [&](float) {
            log.push_back("reviver");
            // In the middle of an update the first call marks the entry and the second only takes
            // the mark off again. The priority 50 and the new callback are not taken over.
            scheduler->unscheduleUpdate(&revived);
            scheduler->schedulePerFrame([&log](float) { log.push_back("new callback"); }, &revived, 50,
                                        false);
        },
        &reviver, -5, false);
    scheduler->schedulePerFrame([&log](float) { log.push_back("revived"); }, &revived, -1, false);
    // Priority 10 lies between -1 and 50, so its place in the log tells which of the two the
    // revived entry has.
    scheduler->schedulePerFrame([&log](float) { log.push_back("middle"); }, &middle, 10, false);
    scheduler->update(0.1f);
    // The old entry stays, unmarked, at priority -1 with its old callback.
    EXPECT_EQ(log, (std::vector<std::string>{"reviver", "revived", "middle"}));
}

TEST_F(SchedulerTest, PausingATargetStopsItsTimersAndItsUpdate) {
    auto* target = new Target();
    scheduler->scheduleUpdate(target, 0, false);
    scheduler->schedule(TS_SCHEDULE_SELECTOR(Target::tick), target, 0.0f, false);
    // Runs the update once but only starts the timer's clock, so ticks is still empty when the
    // pause comes.
    scheduler->update(0.1f);
    scheduler->pauseTarget(target);
    // A second timer's paused flag is ignored: the record keeps its own.
    std::vector<float> second;
    scheduler->schedule(recorder(&second), target, 0.0f, kForever, 0.0f, false, "second");
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(target->updates.size(), 1u);
    EXPECT_TRUE(target->ticks.empty());
    EXPECT_TRUE(second.empty());

    scheduler->resumeTarget(target);
    scheduler->update(0.2f);
    EXPECT_EQ(target->updates.size(), 2u);
    // The tick receives only this frame's 0.2; the two frames spent paused are not made up for.
    EXPECT_EQ(target->ticks, (std::vector<float>{0.2f}));
    EXPECT_TRUE(second.empty()); // its first run only starts its clock
    // Takes out the update and the timers before the release, so that the scheduler keeps no entry
    // for a dead target.
    scheduler->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerPrioritiesAndRemovesEveryTimer) {
    int system, low, zero, high, timed;
    // Indexed by rising priority: system, low, zero, high.
    int calls[4] = {};
    scheduler->schedulePerFrame([&](float) { ++calls[0]; }, &system, Scheduler::kPrioritySystem, false);
    scheduler->schedulePerFrame([&](float) { ++calls[1]; }, &low, -10, false);
    scheduler->schedulePerFrame([&](float) { ++calls[2]; }, &zero, 0, false);
    scheduler->schedulePerFrame([&](float) { ++calls[3]; }, &high, 10, false);
    std::vector<float> firings;
    scheduler->schedule(recorder(&firings), &timed, 0.0f, kForever, 0.0f, false, "t");
    // Removes the entries with priority -10 and above, the bound included, and the timers whatever
    // their target. Only the system entry lies below the bound.
    scheduler->unscheduleAllWithMinPriority(-10);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls[0], 2);
    EXPECT_EQ(calls[1] + calls[2] + calls[3], 0);
    EXPECT_TRUE(firings.empty());
    // Without a bound the system entry goes too, so its count stays at 2.
    scheduler->unscheduleAll();
    scheduler->update(0.1f);
    EXPECT_EQ(calls[0], 2);
}

TEST_F(SchedulerTest, TheTimeScaleMultipliesEveryDelta) {
    auto* target = new Target();
    scheduler->scheduleUpdate(target, 0, false);
    scheduler->setTimeScale(0.5f);
    scheduler->update(0.2f);
    // Halving a float changes only its exponent, so 0.2f * 0.5f is exactly 0.1f and can be
    // compared without a tolerance.
    EXPECT_EQ(target->updates, (std::vector<float>{0.1f}));
    scheduler->unscheduleUpdate(target);
    target->release();
}

TEST_F(SchedulerTest, NullTargetsAndEmptyKeysAreIgnoredByTheUnscheduleCalls) {
    int target;
    std::vector<float> firings;
    scheduler->schedule(recorder(&firings), &target, 0.0f, kForever, 0.0f, false, "t");
    // None of these five calls matches an existing entry, so the timer "t" must survive them,
    // start its clock in the first update and fire once in the second.
    scheduler->unschedule("", &target);
    scheduler->unschedule("t", nullptr);
    scheduler->unschedule("missing", &target);
    scheduler->unscheduleUpdate(nullptr);
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    EXPECT_EQ(firings.size(), 1u);
    scheduler->unschedule("t", &target);
}

TEST_F(SchedulerTest, FunctionsQueuedFromManyThreadsRunOnTheMainThreadAtTheEndOfTheNextUpdate) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::atomic<int> ran{0};
    // Plain data without a lock: the queued functions are expected to run on the main thread
    // alone, so no two of them touch it at once.
    std::vector<int> order[kThreads];
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMainThread = true;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the worker's loop has moved on, or ended, by the time
                // the function runs. The other variables are taken by reference and outlive the
                // last update.
                scheduler->performFunctionInEngineThread([&, t, i] {
                    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                    order[t].push_back(i);
                    ran.fetch_add(1);
                });
            }
        });
    }
    // Frames run while the threads queue; whatever is queued by a frame's end runs in that frame.
    for (int frame = 0; ran.load() < kThreads * kPerThread && frame < 1000000; ++frame) {
        // The limit on frames ends the loop even if a function got lost, and the count check below
        // then reports it.
        scheduler->update(0.016f);
        std::this_thread::yield();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // One more frame after the joins picks up anything queued since the loop stopped.
    scheduler->update(0.016f);
    EXPECT_EQ(ran.load(), kThreads * kPerThread);
    EXPECT_TRUE(allOnMainThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(order[t].size(), size_t(kPerThread));
        // Each thread's functions must keep the order in which that thread queued them. Nothing is
        // asked of the order between threads.
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(order[t][i], i) << "thread " << t << " out of queue order";
        }
    }
}

TEST_F(SchedulerTest, AFunctionQueuedByAQueuedFunctionRunsInTheFollowingFrame) {
    std::vector<std::string> log;
    scheduler->performFunctionInEngineThread([&] {
        log.push_back("first");
        // Queued while the queue is being worked off, so it waits for the next frame. A function
        // that queues itself again therefore cannot keep a frame from ending.
        scheduler->performFunctionInEngineThread([&] { log.push_back("second"); });
    });
    scheduler->update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    scheduler->update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// A worker that answers only after the frame has started: with waiting on, the frame that announced
// the answer runs it however late it is queued; off, that frame goes on without it. A dropped
// announcement holds no frame.
TEST_F(SchedulerTest, AnAnnouncedAnswerIsWaitedForOnlyWhenAskedAndADroppedOneHoldsNoFrame) {
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        scheduler->setWaitsForExpectedFunctions(wait);
        std::atomic<bool> ran{false};
        std::atomic<bool> release{false};
        // Announced before the worker starts, so the update below already knows that an answer is
        // due.
        scheduler->expectFunction();
        EXPECT_EQ(scheduler->getExpectedFunctionCount(), 1);
        std::thread worker([&] {
            while (!release.load()) {
                std::this_thread::yield();
            }
            // Makes the answer late: with waiting off, the frame has these 50 ms to finish without
            // it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            scheduler->performExpectedFunctionInEngineThread([&] { ran.store(true); });
        });
        // The answer's turn is only let go once the frame has begun.
        scheduler->schedulePerFrame([&](float) { release.store(true); }, this, 0, false);
        scheduler->update(0.016f);
        // With waiting on, update() may not return before the answer has run; with it off, the
        // answer is still to come.
        EXPECT_EQ(ran.load(), wait);
        // After the join the answer is certain to be queued, so the second update must run it if
        // the first did not.
        worker.join();
        // The callback refers to release, a local of this pass, and must be gone before that
        // variable is.
        scheduler->unscheduleUpdate(this);
        scheduler->update(0.016f);
        EXPECT_TRUE(ran.load());
        EXPECT_EQ(scheduler->getExpectedFunctionCount(), 0);
    }
    scheduler->setWaitsForExpectedFunctions(true);
    scheduler->expectFunction();
    scheduler->dropExpectedFunction();
    scheduler->dropExpectedFunction(); // one too many leaves the count at zero
    EXPECT_EQ(scheduler->getExpectedFunctionCount(), 0);
    // Waiting is on again, so this update returns only if the dropped announcement no longer
    // counts.
    scheduler->update(0.016f);
}

} // namespace
} // namespace tessel
