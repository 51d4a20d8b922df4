// The tables keyed by target are uthash tables: lookup by pointer, iteration in insertion order, and
// removal of other records during a walk. The per-frame lists use utlist's doubly linked lists.
#include "base/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/MainThread.h"
#include "base/RefArray.h"

namespace tessel {

// One per-frame callback, as a node of a utlist list. The macros need the member names prev and
// next, and keep the tail in the head's prev, so that appending needs no walk.
struct SchedulerListEntry {
    SchedulerListEntry* prev;
    SchedulerListEntry* next;
    SchedulerFunc callback;
    void* target;
    int priority;
    bool paused;
    // Set instead of freeing the entry while update runs; the sweep near the end of update frees
    // it unless schedulePerFrame has cleared the flag by then.
    bool markedForDeletion;
};

// Finds a target's list entry by pointer, and with it the list to unlink it from. Record and entry
// are made and freed together.
struct SchedulerUpdateRecord {
    // Address of the scheduler's own head pointer, because unlinking the first entry has to change
    // that member.
    SchedulerListEntry** list;
    SchedulerListEntry* entry;
    void* target;
    UT_hash_handle hh;
};

// The timers of one target, keyed and selector ones in the same array. It is made with the
// target's first timer and removed once no timers are left.
struct SchedulerTimerRecord {
    RefArray* timers;
    void* target;
    // Position of the running loop in update. It is a member so that unscheduleTimerAt can move it
    // back when a removal shifts the array.
    int64_t timerIndex;
    Timer* currentTimer;
    // True once the running timer has been retained for its removal; it stops a second retain and
    // tells update to release the first.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {
constexpr size_t kQueuedFunctionsReserve = 30;
constexpr int64_t kTimersCapacity = 10;

// The index of the target's first timer of the given form that `same` accepts, or -1.
template <class TimerType, class Same> int64_t findTimer(const SchedulerTimerRecord* record, Same same) {
    // A null record is allowed, so callers can pass on the result of a failed lookup and just test
    // for -1.
    if (!record || !record->timers) {
        return -1;
    }
    for (int64_t i = 0; i < record->timers->count; ++i) {
        auto* timer = dynamic_cast<TimerType*>(record->timers->items[i]);
        if (timer && same(timer)) {
            return i;
        }
    }
    return -1;
}

// Scheduling a timer the target already has only changes its interval; otherwise makes room for one.
// Returns whether the existing timer took the interval.
template <class TimerType, class Same>
bool retimeOrMakeRoom(SchedulerTimerRecord* record, float intervalSeconds, Same same) {
    if (!record->timers) {
        record->timers = RefArray::create(kTimersCapacity);
        return false;
    }
    const int64_t index = findTimer<TimerType>(record, same);
    if (index >= 0) {
        // Only the interval is taken over. If a timer is set to 0.5 s and its key is scheduled
        // again with 0.2 s, the same timer gets 0.2 s, and the new callback, repeat count and
        // delay are not used.
        static_cast<Timer*>(record->timers->items[index])->setInterval(intervalSeconds);
        return true;
    }
    record->timers->ensureExtraCapacity(1);
    return false;
}

} // namespace

Scheduler::Scheduler() {
    _functionsToPerform.reserve(kQueuedFunctionsReserve);
}

Scheduler::~Scheduler() {
    // Frees the entries and records that the lists and tables own. Functions still in the queue
    // are dropped without being run.
    unscheduleAll();
}

SchedulerTimerRecord* Scheduler::findTimerRecord(const void* target) const {
    SchedulerTimerRecord* record = nullptr;
    // The macro hashes the bytes of the pointer itself, so it takes the address of the variable
    // holding it.
    HASH_FIND_PTR(_hashForTimers, &target, record);
    return record;
}

SchedulerTimerRecord* Scheduler::timerRecordFor(void* target, bool paused) {
    SchedulerTimerRecord* record = findTimerRecord(target);
    if (!record) {
        record = new SchedulerTimerRecord{};
        // Set before the insertion, since the macro reads the key from this member, and left alone
        // afterwards, or the record could no longer be found.
        record->target = target;
        HASH_ADD_PTR(_hashForTimers, target, record);
        // Only a new record takes the paused flag; an existing one keeps its own.
        record->paused = paused;
    }
    return record;
}

void Scheduler::addTimer(SchedulerTimerRecord* record, Timer* timer) {
    record->timers->appendObject(timer);
    timer->release(); // the array holds the only reference now
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float intervalSeconds,
                         unsigned int repeat, float delaySeconds, bool paused, const std::string& key) {
    TS_ASSERT(target, "schedule: target must not be null");
    TS_ASSERT(!key.empty(), "schedule: key must not be empty");
    SchedulerTimerRecord* record = timerRecordFor(target, paused);
    if (retimeOrMakeRoom<TimerTargetCallback>(
            record, intervalSeconds, [&key](TimerTargetCallback* timer) { return key == timer->getKey(); })) {
        return;
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, intervalSeconds, repeat, delaySeconds);
    addTimer(record, timer);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, unsigned int repeat,
                         float delaySeconds, bool paused) {
    TS_ASSERT(target, "schedule: target must not be null");
    TS_ASSERT(selector, "schedule: selector must not be null");
    SchedulerTimerRecord* record = timerRecordFor(target, paused);
    if (retimeOrMakeRoom<TimerTargetSelector>(
            record, intervalSeconds,
            [selector](TimerTargetSelector* timer) { return selector == timer->getSelector(); })) {
        return;
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, intervalSeconds, repeat, delaySeconds);
    addTimer(record, timer);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, bool paused) {
    schedule(selector, target, intervalSeconds, Timer::kRepeatForever, 0.0f, paused);
}

void Scheduler::unscheduleTimerAt(SchedulerTimerRecord* record, int64_t index) {
    auto* timer = static_cast<Timer*>(record->timers->items[index]);
    // The timer being run must outlive its own trigger: keep it until update is done with it.
    if (timer == record->currentTimer && !record->currentTimerSalvaged) {
        record->currentTimer->retain();
        record->currentTimerSalvaged = true;
    }
    timer->markRemoved();
    record->timers->removeObjectAtIndex(index, true);
    // Keep the running loop from skipping the timer that moved into the gap.
    if (record->timerIndex >= index) {
        // If timer 1 removes itself, timerIndex drops to 0; the loop's increment brings it back to
        // 1, where the following timer now is.
        record->timerIndex--;
    }
    if (record->timers->count == 0) {
        // During this record's turn update still reads it after the timer returns, so it is only
        // flagged here and update removes it.
        if (_currentTarget == record) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerRecord(record);
        }
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) {
        return;
    }
    SchedulerTimerRecord* record = findTimerRecord(target);
    const int64_t index = findTimer<TimerTargetCallback>(
        record, [&key](TimerTargetCallback* timer) { return key == timer->getKey(); });
    if (index >= 0) {
        unscheduleTimerAt(record, index);
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector) {
        return;
    }
    SchedulerTimerRecord* record = findTimerRecord(target);
    const int64_t index = findTimer<TimerTargetSelector>(
        record, [selector](TimerTargetSelector* timer) { return selector == timer->getSelector(); });
    if (index >= 0) {
        unscheduleTimerAt(record, index);
    }
}

void Scheduler::removeTimerRecord(SchedulerTimerRecord* record) {
    RefArray::free(record->timers);
    HASH_DEL(_hashForTimers, record);
    delete record;
}

void Scheduler::appendIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target,
                         bool paused) {
    auto* entry = new SchedulerListEntry{nullptr, nullptr, callback, target, 0, paused, false};
    DL_APPEND(*list, entry);

    auto* record = new SchedulerUpdateRecord{};
    record->target = target;
    record->list = list;
    record->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, record);
}

void Scheduler::priorityIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target,
                           int priority, bool paused) {
    auto* entry = new SchedulerListEntry{nullptr, nullptr, callback, target, priority, paused, false};

    // Before the first entry of greater priority: equal priorities keep their order of registration.
    SchedulerListEntry* place = *list;
    // With priorities 1, 3, 3, 7 in the list, a new 3 stops at the 7 and goes in before it; a new
    // 9 runs off the end and is appended.
    while (place && place->priority <= priority) {
        place = place->next;
    }
    if (place) {
        DL_PREPEND_ELEM(*list, place, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    auto* record = new SchedulerUpdateRecord{};
    record->target = target;
    record->list = list;
    record->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, record);
}

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused) {
    SchedulerUpdateRecord* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (record) {
        // A priority change asked for during an update is ignored: the lists are being walked. The
        // entry's own priority decides, not that of its list's first entry, which may be another's.
        if (record->entry->priority == priority || _updateHashLocked) {
            // Takes back a removal asked for earlier in the same update: an entry unscheduled and
            // scheduled again before the sweep keeps its place in the list.
            record->entry->markedForDeletion = false;
            record->entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::removeUpdateRecord(SchedulerListEntry* entry) {
    SchedulerUpdateRecord* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &entry->target, record);
    if (record) {
        // Each macro reads the node it unlinks, so the matching delete must come after it.
        DL_DELETE(*record->list, record->entry);
        delete record->entry;
        HASH_DEL(_hashForUpdates, record);
        delete record;
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) {
        return;
    }
    SchedulerUpdateRecord* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    if (!record) {
        return;
    }
    // While update walks a list it holds pointers to the entry being run and to the next one, so
    // an entry must stay linked and is only marked.
    if (_updateHashLocked) {
        record->entry->markedForDeletion = true;
    } else {
        removeUpdateRecord(record->entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) {
        return;
    }
    if (SchedulerTimerRecord* record = findTimerRecord(target)) {
        if (record->timers) {
            // When a timer unschedules its own target, this keeps that timer alive past
            // removeAllObjects until its update returns.
            if (record->currentTimer && !record->currentTimerSalvaged &&
                record->timers->containsObject(record->currentTimer)) {
                record->currentTimer->retain();
                record->currentTimerSalvaged = true;
            }
            for (int64_t i = 0; i < record->timers->count; ++i) {
                static_cast<Timer*>(record->timers->items[i])->markRemoved();
            }
            record->timers->removeAllObjects();
        }
        // The record must outlive its own turn; the emptied array is enough to end the timer loop
        // in update.
        if (_currentTarget == record) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerRecord(record);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(kPrioritySystem);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    SchedulerTimerRecord* record = _hashForTimers;
    while (record) {
        // Read first, as the call below may free this record.
        SchedulerTimerRecord* next = static_cast<SchedulerTimerRecord*>(record->hh.next);
        unscheduleAllForTarget(record->target);
        record = next;
    }

    SchedulerListEntry* entry = nullptr;
    SchedulerListEntry* tmp = nullptr;
    // A list is walked only if it can hold priorities in range: a minimum of 5 skips the negative
    // and zero lists, a minimum of 0 skips only the negative one.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) {
                unscheduleUpdate(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp) {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }
}

void Scheduler::pauseTarget(void* target) {
    TS_ASSERT(target, "pauseTarget: target must not be null");
    // A target may have timers, a per-frame callback, both or neither, so the two tables are
    // looked up separately and a target in neither is left alone.
    if (SchedulerTimerRecord* record = findTimerRecord(target)) {
        record->paused = true;
    }
    SchedulerUpdateRecord* update = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, update);
    if (update) {
        update->entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    TS_ASSERT(target, "resumeTarget: target must not be null");
    if (SchedulerTimerRecord* record = findTimerRecord(target)) {
        record->paused = false;
    }
    SchedulerUpdateRecord* update = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, update);
    if (update) {
        update->entry->paused = false;
    }
}

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
    // Stored under the same lock as the push, so the count matches the queue whenever the lock is
    // free.
    _functionsQueued.store(_functionsToPerform.size(), std::memory_order_release);
}

void Scheduler::expectFunction() {
    std::lock_guard<std::mutex> lock(_performMutex);
    ++_functionsExpected;
}

void Scheduler::performExpectedFunctionInEngineThread(std::function<void()> function) {
    {
        // The function goes in and the expected count comes down under one lock, so when the wait
        // in update sees zero, this function is already in the queue.
        std::lock_guard<std::mutex> lock(_performMutex);
        _functionsToPerform.push_back(std::move(function));
        _functionsQueued.store(_functionsToPerform.size(), std::memory_order_release);
        // Never below zero: a function announced to a scheduler that was replaced meanwhile may
        // arrive at this one.
        _functionsExpected = std::max(0, _functionsExpected - 1);
    }
    _expectedDone.notify_all();
}

void Scheduler::dropExpectedFunction() {
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        _functionsExpected = std::max(0, _functionsExpected - 1);
    }
    // A drop can bring the count to zero too; without this call a waiting update could sleep on to
    // its time limit.
    _expectedDone.notify_all();
}

int Scheduler::getExpectedFunctionCount() const {
    std::lock_guard<std::mutex> lock(_performMutex);
    return _functionsExpected;
}

void Scheduler::update(float dt) {
    TS_ASSERT_MAIN_THREAD();
    _updateHashLocked = true;

    if (_timeScale != 1.0f) {
        // At a scale of 0.5 a frame of 0.02 s counts as 0.01 s, for per-frame callbacks and timers
        // alike.
        dt *= _timeScale;
    }

    // Each list's head is read when its walk starts: callbacks of an earlier list may add to it.
    auto runList = [dt](SchedulerListEntry* head) {
        SchedulerListEntry* entry = nullptr;
        SchedulerListEntry* tmp = nullptr;
        DL_FOREACH_SAFE(head, entry, tmp) {
            // Tested at each entry's turn, so a callback can stop one that comes later in the same
            // frame.
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(dt);
            }
        }
    };
    runList(_updatesNegList);
    runList(_updates0List);
    runList(_updatesPosList);

    for (SchedulerTimerRecord* record = _hashForTimers; record;) {
        _currentTarget = record;
        _currentTargetSalvaged = false;
        // Tested once per target: a timer that pauses its own target does not stop that target's
        // remaining timers in this frame.
        if (!record->paused && record->timers) {
            // The array may change while its timers run: read its length every time round.
            for (record->timerIndex = 0; record->timerIndex < record->timers->count; ++record->timerIndex) {
                record->currentTimer = static_cast<Timer*>(record->timers->items[record->timerIndex]);
                record->currentTimerSalvaged = false;
                record->currentTimer->update(dt);
                if (record->currentTimerSalvaged) {
                    // Gives back the reference taken when the timer was removed during its own
                    // update.
                    record->currentTimer->release();
                }
                // Cleared so that a later removal of this timer does not count as removing the
                // running one, which would take a reference that nothing gives back.
                record->currentTimer = nullptr;
            }
        }
        // Read after the timers ran, as they may have added or removed other records, and before
        // this record may be freed.
        SchedulerTimerRecord* next = static_cast<SchedulerTimerRecord*>(record->hh.next);
        // A callback may empty the record and then schedule anew; the record stays if it has
        // timers again.
        if (_currentTargetSalvaged && (!record->timers || record->timers->count == 0)) {
            removeTimerRecord(record);
        }
        record = next;
    }

    // Unlinking changes a list's head, so each walk starts from the member itself.
    for (SchedulerListEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        SchedulerListEntry* entry = nullptr;
        SchedulerListEntry* tmp = nullptr;
        DL_FOREACH_SAFE(*list, entry, tmp) {
            if (entry->markedForDeletion) {
                removeUpdateRecord(entry);
            }
        }
    }

    // Lifted before the queued functions run, so that per-frame entries they unschedule are freed
    // at once.
    _updateHashLocked = false;
    _currentTarget = nullptr;

    if (_waitsForExpectedFunctions) {
        std::unique_lock<std::mutex> lock(_performMutex);
        // The wait releases the mutex while it sleeps, so other threads can queue their functions;
        // it returns false only if the count is still above zero at the time limit.
        if (!_expectedDone.wait_for(lock, std::chrono::seconds(kExpectedFunctionWaitSeconds),
                                    [this] { return _functionsExpected == 0; })) {
            log("scheduler: %d announced functions still not queued after %d s; the frame goes on",
                _functionsExpected, kExpectedFunctionWaitSeconds);
        }
    }
    // Read without the lock; a function queued just after this test waits for the next update.
    if (_functionsQueued.load(std::memory_order_acquire) > 0) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(_performMutex);
            // The swap empties the member, so each function is run once.
            functions.swap(_functionsToPerform);
            _functionsQueued.store(0, std::memory_order_release);
        }
        // Run outside the lock: a function may queue further functions for the next frame.
        for (const auto& function : functions) {
            function();
        }
    }
}

} // namespace tessel
