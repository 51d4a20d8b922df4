// Per-frame updates ordered by priority, timers, and the queue of functions other threads hand to the
// main thread. Targets are opaque pointers and are never retained.
#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Timer.h"

namespace tessel {

struct SchedulerListEntry;
struct SchedulerUpdateRecord;
struct SchedulerTimerRecord;

class Scheduler : public Ref {
public:
    /// The action manager's priority: smaller than every other, so actions step first.
    static constexpr int kPrioritySystem = INT_MIN;
    /// The smallest priority open to other per-frame updates.
    static constexpr int kPriorityNonSystemMin = kPrioritySystem + 1;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    /// Multiplies every later delta; 1 leaves deltas as they are.
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    /// Runs one frame: per-frame updates by priority, then timers in order of their targets, then the
    /// functions queued by other threads. Main thread, once per frame.
    void update(float dt);

    /// Schedules (or, for a key the target already uses, only re-times) a keyed callback timer. `repeat`
    /// counts further firings after the first; `Timer::kRepeatForever` never stops. `paused` applies only
    /// when this is the target's first timer.
    void schedule(const SchedulerFunc& callback, void* target, float intervalSeconds, unsigned int repeat,
                  float delaySeconds, bool paused, const std::string& key);

    /// As above with a member function of the target.
    void schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, unsigned int repeat,
                  float delaySeconds, bool paused);

    /// A selector timer that repeats for ever with no delay.
    void schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, bool paused);

    /// Calls `target->update(dt)` every frame at the given priority.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    /// Registers the target's per-frame callback. A target has at most one; re-registering during an
    /// update keeps the old priority.
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);

    /// Removes one timer; null targets and empty keys are ignored.
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);

    /// Removes the target's per-frame update (during an update: after the update ends).
    void unscheduleUpdate(void* target);

    /// Removes every timer and the per-frame update of the target.
    void unscheduleAllForTarget(void* target);

    /// Removes everything.
    void unscheduleAll();

    /// Removes every timer, and every per-frame update whose priority is at least the minimum.
    void unscheduleAllWithMinPriority(int minPriority);

    /// Pauses / resumes the target's timers and per-frame update.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    /// Queues a function to run on the main thread at the end of the next update. Any thread.
    void performFunctionInEngineThread(std::function<void()> function);

    /// Announces a function that another thread will queue later (a transfer's answer, a clock
    /// reading). That thread then queues it with performExpectedFunctionInEngineThread, or calls
    /// dropExpectedFunction when it has nothing to hand over. Any thread.
    void expectFunction();
    void performExpectedFunctionInEngineThread(std::function<void()> function);
    void dropExpectedFunction();
    /// Functions announced and neither queued nor dropped yet. Any thread.
    int getExpectedFunctionCount() const;

    /// When on, each update waits, before it runs the queued functions, until every announced function
    /// has been queued (at most kExpectedFunctionWaitSeconds, then it logs and goes on): a run on a fixed
    /// frame step then gets each answer on the same frame however slow the machine or the peer. Off by
    /// default: a player's frames never wait for the network.
    void setWaitsForExpectedFunctions(bool wait) { _waitsForExpectedFunctions = wait; }
    bool getWaitsForExpectedFunctions() const { return _waitsForExpectedFunctions; }
    static constexpr int kExpectedFunctionWaitSeconds = 60;

private:
    void removeTimerRecord(SchedulerTimerRecord* record);
    void removeUpdateRecord(SchedulerListEntry* entry);
    void appendIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target, bool paused);
    void priorityIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target, int priority,
                    bool paused);
    SchedulerTimerRecord* findTimerRecord(const void* target) const;
    SchedulerTimerRecord* timerRecordFor(void* target, bool paused);
    void addTimer(SchedulerTimerRecord* record, Timer* timer);
    void unscheduleTimerAt(SchedulerTimerRecord* record, int64_t index);

    float _timeScale = 1.0f;

    SchedulerListEntry* _updatesNegList = nullptr;
    SchedulerListEntry* _updates0List = nullptr;
    SchedulerListEntry* _updatesPosList = nullptr;
    SchedulerUpdateRecord* _hashForUpdates = nullptr;
    SchedulerTimerRecord* _hashForTimers = nullptr;
    SchedulerTimerRecord* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    // Count kept beside the queue so that update can skip the lock when nothing is queued.
    std::atomic<size_t> _functionsQueued{0};
    std::vector<std::function<void()>> _functionsToPerform;
    mutable std::mutex _performMutex;
    // Guarded by _performMutex; signalled on _expectedDone when it falls.
    int _functionsExpected = 0;
    std::condition_variable _expectedDone;
    bool _waitsForExpectedFunctions = false;
};

} // namespace tessel
