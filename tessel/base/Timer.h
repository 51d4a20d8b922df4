// The timers a Scheduler runs: a member function of a Ref (selector form) or a keyed function object.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace tessel {

class Scheduler;

/// A member function of a Ref taking the delta time in seconds.
using SEL_SCHEDULE = void (Ref::*)(float);
/// A function object taking the delta time in seconds.
using SchedulerFunc = std::function<void(float)>;

#define TS_SCHEDULE_SELECTOR(selector) static_cast<::tessel::SEL_SCHEDULE>(&selector)

class Timer : public Ref {
public:
    /// The repeat value that makes a timer fire until it is unscheduled.
    static constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

    /// Advances the timer by the (time-scaled) delta and fires it as often as its interval allows.
    void update(float dt);

    /// Calls the timer's function with the given step.
    virtual void trigger(float dt) = 0;
    /// Asks the scheduler to remove this timer.
    virtual void cancel() = 0;

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

    /// Set by the scheduler when the timer leaves its array, so a long frame stops firing it.
    void markRemoved() { _removed = true; }

protected:
    Timer() = default;
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _removed = false;
};

class TimerTargetSelector : public Timer {
public:
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);
    SEL_SCHEDULE getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

class TimerTargetCallback : public Timer {
public:
    bool initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);
    const SchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    SchedulerFunc _callback;
    std::string _key;
};

} // namespace tessel
