/*
 * Counts seconds down from a start and a duration kept in a save slot. A node registers with
 * TimeMgr when it is set up, and start puts a repeating one-second action on the target. Between
 * clock readings onSecond moves the count by itself; a new reading recomputes it from the saved
 * start, which corrects any drift. While the clock has no valid time the ticks change nothing.
 */
#include "net/TimeCountDownNode.h"

#include <algorithm>
#include <climits>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListener.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "data/SaveKeys.h"
#include "data/SaveRecord.h"
#include "data/UserData.h"
#include "net/TimeMgr.h"

TimeCountDownNode* TimeCountDownNode::create(int32_t durationSeconds, int slot, int mode) {
    auto* node = new (std::nothrow) TimeCountDownNode();
    if (node && node->initWith(durationSeconds, slot, mode)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool TimeCountDownNode::initWith(int32_t durationSeconds, int slot, int mode) {
    TS_FAIL_IF(slot < 0 || slot >= save_counts::kCountdowns, false, "countdown: slot %d is not 0..%d", slot,
               save_counts::kCountdowns - 1);
    if (!Node::init()) {
        return false;
    }
    // Not retained: a node holding a reference to itself would not be destroyed. Hence the
    // repeated "_target != this" tests around retain and release.
    _target = this;
    _slot = slot;
    _mode = mode;
    // A saved duration wins over the argument: a slot holding 600 still counts 600 when the node
    // is created with 300. An unset slot takes the 300 and stores it.
    int32_t duration = savedDuration();
    if (duration == kUnset) {
        duration = durationSeconds;
    }
    _duration = _remaining = duration;
    savedDuration() = duration;
    if (TimeMgr* clock = TimeMgr::getInstance()) {
        clock->addNode(this);
    }
    return true;
}

TimeCountDownNode::~TimeCountDownNode() {
    _tickCallback = nullptr;
    if (_tickAction) {
        // Another target would otherwise go on calling this node's tick after its end.
        if (_target && _target != this) {
            _target->stopAction(_tickAction);
        }
        _tickAction->release();
    }
    if (_target && _target != this) {
        _target->release();
    }
    if (_listener) {
        if (tessel::Director* director = tessel::Director::getInstanceIfExists()) {
            director->getEventDispatcher()->removeEventListener(_listener);
        }
        _listener->release();
    }
    // Asks first, because a node can outlive the clock, as it can the director above.
    if (TimeMgr::hasInstance()) {
        TimeMgr::getInstance()->removeNode(this);
    }
    UserData::getInstance()->saveAll(true);
    _clockCallback = nullptr;
}

int32_t& TimeCountDownNode::savedDuration() {
    return UserData::getInstance()->current().boxCountdown[_slot];
}

int32_t& TimeCountDownNode::savedStart() {
    return UserData::getInstance()->current().boxCountdownStart[_slot];
}

void TimeCountDownNode::setTarget(tessel::Node* target) {
    if (target == _target) {
        return;
    }
    // The new target is retained before the old one is released, since the old one may hold the
    // last other reference to it. A null target is accepted, and start then does nothing.
    if (target && target != this) {
        target->retain();
    }
    if (_target && _target != this) {
        _target->release();
    }
    _target = target;
}

void TimeCountDownNode::setListener(tessel::EventListener* listener) {
    // Retaining first keeps the listener alive when the same one is set again.
    if (listener) {
        listener->retain();
    }
    if (_listener) {
        _listener->release();
    }
    _listener = listener;
}

void TimeCountDownNode::start() {
    if (!_target) {
        return;
    }
    // The delay comes first, so the first onSecond runs a second after start.
    auto* tick = tessel::Sequence::create(tessel::DelayTime::create(1.0f),
                                          tessel::CallFunc::create([this] { onSecond(); }));
    tessel::Action* action = tessel::RepeatForever::create(tick);
    TS_FAIL_IF(!action, , "countdown: cannot make the tick of slot %d", _slot);
    // The old tick is stopped only once the new one exists. A second start therefore replaces it,
    // and the count does not drop by two a second.
    if (_tickAction) {
        _target->stopAction(_tickAction);
        _tickAction->release();
    }
    _tickAction = action;
    _tickAction->retain();
    _target->runAction(_tickAction);
    syncWithOnlineTime();
    _counting = true;
}

bool TimeCountDownNode::synchronise(bool countElapsed) {
    _waiting = false;
    TimeMgr* clock = TimeMgr::getInstance();
    if (!clock || !clock->hasOnlineTime()) {
        _waiting = true;
        return false;
    }
    const int32_t seconds = clock->getSeconds();
    // The first valid reading becomes the start; a slot that already has one keeps it, so time
    // spent with the game closed counts.
    if (savedStart() == kUnset) {
        savedStart() = seconds;
    }
    _start = savedStart();
    _now = seconds;
    // With a duration of 600, a start of 1000 and a reading of 1250, 350 seconds remain; at 1700
    // it is -100, which the next tick turns into -1. The subtraction is done in 64 bits because
    // two 32-bit values can differ by more than 32 bits hold.
    const int64_t elapsed = countElapsed ? int64_t(seconds) - _start : 0;
    // A start later than now (a damaged save, a clock set back) leaves nothing to wait for.
    _remaining = elapsed < 0 ? 0 : static_cast<int32_t>(std::max<int64_t>(_duration - elapsed, INT32_MIN));
    _synced = true;
    return true;
}

void TimeCountDownNode::syncWithOnlineTime() {
    // In mode 1 the full duration is shown at start, until the next fetch ends and
    // onOnlineTimeUpdated counts the elapsed time.
    synchronise(_mode != 1);
}

void TimeCountDownNode::onOnlineTimeUpdated() {
    synchronise(true);
    // Called after a failed fetch too, so a callback has to ask isWaiting before it relies on the
    // remaining time.
    if (_clockCallback) {
        _clockCallback();
    }
}

void TimeCountDownNode::onSecond() {
    TimeMgr* clock = TimeMgr::getInstance();
    if (!clock || !clock->hasOnlineTime()) {
        return;
    }
    if (_now < INT32_MAX) {
        _now += 1;
    }
    const int32_t old = _remaining;
    _remaining = old == INT32_MIN ? INT32_MIN : old - 1;
    // Zero is reported before the end: from 1 the callback gets 0, and a tick later -1, when
    // counting stops. The action repeats for ever, so -1 is reported again at later ticks until
    // restart.
    if (old < 1) {
        _remaining = -1;
        _counting = false;
        if (_tickCallback) {
            _tickCallback(-1);
        }
    } else if (_tickCallback) {
        _tickCallback(_remaining);
    }
}

void TimeCountDownNode::restart(int32_t durationSeconds) {
    _duration = _remaining = durationSeconds;
    savedDuration() = durationSeconds;
    // Cleared before resetStartTime, which sets it again only if the clock is valid. No tick is
    // made here: the one from start goes on after a run-out and carries the new countdown.
    _synced = false;
    resetStartTime();
    _counting = true;
}

void TimeCountDownNode::resetStartTime() {
    _waiting = false;
    TimeMgr* clock = TimeMgr::getInstance();
    if (clock && clock->hasOnlineTime()) {
        savedStart() = clock->getSeconds();
        _now = clock->getSeconds();
        _synced = true;
    } else {
        _waiting = true;
    }
}
