/*
 * Turns frame deltas into timed calls: setupTimerWithInterval arms the state, update accumulates
 * time and decides how often to fire, and the subclasses supply trigger to make the call and
 * cancel to have the scheduler remove the timer. A fired function can unschedule its own timer, so
 * update tests _removed before firing again.
 */
#include "base/Timer.h"

#include "base/Scheduler.h"

namespace tessel {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == kRepeatForever;
    _timesExecuted = 0;
}

void Timer::update(float dt) {
    if (_elapsed == -1.0f) {
        // The first update after scheduling only starts the clock.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    // The firing that ends the delay reports the delay as its step, and the leftover time goes on
    // to the interval loop: with delay 0.5, interval 0.2 and 1.0 elapsed, it fires with 0.5, 0.2
    // and 0.2.
    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        trigger(_delay);
        _elapsed -= _delay;
        _timesExecuted += 1;
        _useDelay = false;
        // Repeats come on top of the first firing, so repeat 2 cancels after the third and repeat
        // 0 after the first.
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
        if (_removed) {
            return;
        }
    }

    // A zero interval fires once per update with everything accumulated.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    // With a zero interval one pass brings _elapsed to 0, and the break on that keeps a zero step
    // from looping forever.
    while (_elapsed >= step) {
        trigger(step);
        _elapsed -= step;
        _timesExecuted += 1;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            break;
        }
        // A timer unscheduled by its own function (or any other) stops firing at once.
        if (_removed || _elapsed <= 0.0f) {
            break;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector) {
        (_target->*_selector)(dt);
    }
}

void TimerTargetSelector::cancel() {
    _scheduler->unschedule(_selector, _target);
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat,
                                           float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    if (_callback) {
        _callback(dt);
    }
}

// Key and target together identify the timer here, where the selector form uses selector and
// target.
void TimerTargetCallback::cancel() {
    _scheduler->unschedule(_key, _target);
}

} // namespace tessel
