// The timing rule of interval actions and the actions that combine others.
#include "2d/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/ActionCreate.h"
#include "2d/ActionInstant.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {
using action_create::asInterval;
using action_create::autoreleased;
using action_create::finishCreate;

// Reverses and clones of the parts come back as plain actions; the compositions need timed ones.
FiniteTimeAction* asFiniteTime(Action* action) {
    // The cast gives null both for a null action and for one of another type, so callers cover a
    // missing clone or reverse with one check.
    return dynamic_cast<FiniteTimeAction*>(action);
}

} // namespace

// --- ActionInterval --------------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float durationSeconds) {
    // A zero length becomes the smallest usable one, so that divisions by _duration stay defined.
    // Two instant parts in a sequence, 0 + 0, get FLT_EPSILON this way.
    _duration = durationSeconds == 0.0f ? FLT_EPSILON : durationSeconds;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

ActionInterval* ActionInterval::clone() const {
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    return nullptr;
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration;
}

// Rewinds the clock, so one object can be run again; Repeat and RepeatForever restart their inner
// action through this.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first step after a start discards its dt, so the start state is shown and time from
    // before the start is not counted. With a duration of 1 and steps of 0.5, the fractions are 0,
    // 0.5 and 1.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    float fraction = _elapsed / std::max(_duration, FLT_EPSILON);
    // Only the fraction is clamped. _elapsed may run past _duration, and RepeatForever reads that
    // excess. A NaN ends up at the final state.
    if (std::isnan(fraction) || fraction >= 1.0f) {
        fraction = 1.0f;
    } else if (fraction <= 0.0f) {
        fraction = 0.0f;
    }
    update(fraction);
}

// --- ExtraAction -----------------------------------------------------------------------------------

ExtraAction* ExtraAction::create() {
    return autoreleased(new (std::nothrow) ExtraAction());
}

ExtraAction* ExtraAction::clone() const {
    return ExtraAction::create();
}

ExtraAction* ExtraAction::reverse() const {
    return ExtraAction::create();
}

// Does nothing on purpose: it is the filler that Sequence and Spawn pair with a lone action.
void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

// --- Sequence --------------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first) {
        return nullptr;
    }
    if (!second) {
        second = ExtraAction::create();
    }
    return finishCreate(new (std::nothrow) Sequence(),
                        [&](Sequence* s) { return s->initWithTwoActions(first, second); });
}

Sequence* Sequence::create(FiniteTimeAction* action) {
    return create(action, nullptr);
}

// The list ends at its first null, and entries after it are ignored. A list that is empty or
// starts with null gives null.
Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions) {
    auto it = actions.begin();
    if (it == actions.end() || *it == nullptr) {
        return nullptr;
    }
    FiniteTimeAction* folded = *it++;
    if (it == actions.end() || *it == nullptr) {
        return create(folded, nullptr);
    }
    Sequence* sequence = nullptr;
    // Folds to the left: a, b, c becomes Sequence(Sequence(a, b), c), so every level still handles
    // exactly two parts.
    for (; it != actions.end() && *it != nullptr; ++it) {
        sequence = create(folded, *it);
        if (!sequence) {
            return nullptr;
        }
        folded = sequence;
    }
    return sequence;
}

Sequence* Sequence::create(const RefVector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        return nullptr;
    }
    if (actions.size() == 1) {
        return create(actions.at(0), nullptr);
    }
    FiniteTimeAction* folded = actions.at(0);
    Sequence* sequence = nullptr;
    for (size_t i = 1; i < actions.size(); ++i) {
        sequence = create(folded, actions.at(i));
        if (!sequence) {
            return nullptr;
        }
        folded = sequence;
    }
    return sequence;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    TS_FAIL_IF(!first || !second, false, "action: a sequence needs two actions");
    ActionInterval::initWithDuration(first->getDuration() + second->getDuration());
    // Both new parts are retained before the old ones are released, so passing in a part that is
    // already held cannot destroy it.
    first->retain();
    second->retain();
    TS_SAFE_RELEASE(_actions[0]);
    TS_SAFE_RELEASE(_actions[1]);
    _actions[0] = first;
    _actions[1] = second;
    return true;
}

Sequence::~Sequence() {
    TS_SAFE_RELEASE(_actions[0]);
    TS_SAFE_RELEASE(_actions[1]);
}

Sequence* Sequence::clone() const {
    FiniteTimeAction* first = asFiniteTime(_actions[0]->clone());
    FiniteTimeAction* second = asFiniteTime(_actions[1]->clone());
    // One part that cannot be copied fails the whole clone, rather than giving a sequence that
    // silently lacks a step.
    if (!first || !second) {
        return nullptr;
    }
    return create(first, second);
}

Sequence* Sequence::reverse() const {
    FiniteTimeAction* second = asFiniteTime(_actions[1]->reverse());
    FiniteTimeAction* first = asFiniteTime(_actions[0]->reverse());
    if (!first || !second) {
        return nullptr;
    }
    // The order flips along with the parts: a then b becomes reversed b, then reversed a.
    return create(second, first);
}

// The parts are not started here; update starts each one when it is entered, so the second sees
// the target as the first left it. _split is the first part's share of the time: durations 1 and 3
// give 0.25. A _last of -1 means that no part has been entered yet.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop() {
    // Only the part entered last is still running. The other was either never started or already
    // stopped by update.
    if (_last != -1) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

// Picks the part that time falls in and rescales time to that part's own 0 to 1. With a split of
// 0.25, time 0.1 gives the first part 0.4, and time 0.5 gives the second about 0.33. The part
// being left is brought to its boundary state and stopped before the other starts.
void Sequence::update(float time) {
    int found = 0;
    float local = 0.0f;
    if (time < _split) {
        found = 0;
        local = _split != 0.0f ? time / _split : 1.0f;
        if (_last == 1) {
            // Running backwards from the second part into the first.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // A split of 1 means the second part takes no time, as with an instant one. It gets 1
        // directly, which avoids dividing by zero.
        local = _split == 1.0f ? 1.0f : (time - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first part was never run (an instant part, or a step long enough to skip it).
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The previous update usually fell short of the end, so the first part is completed
            // before the second starts from its result.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }

    FiniteTimeAction* part = _actions[found];
    // Keeps an instant part from acting again on later updates, since its isDone is always true. A
    // plain interval part passes this check because update does not advance its _elapsed.
    if (found == _last && part->isDone()) {
        return;
    }
    if (found != _last) {
        part->startWithTarget(_target);
    }
    part->update(local);
    _last = found;
}

// --- Spawn -----------------------------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one) {
        return nullptr;
    }
    if (!two) {
        two = ExtraAction::create();
    }
    return finishCreate(new (std::nothrow) Spawn(),
                        [&](Spawn* s) { return s->initWithTwoActions(one, two); });
}

Spawn* Spawn::create(const RefVector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        return nullptr;
    }
    if (actions.size() == 1) {
        return create(actions.at(0), nullptr);
    }
    FiniteTimeAction* folded = actions.at(0);
    Spawn* spawn = nullptr;
    for (size_t i = 1; i < actions.size(); ++i) {
        // Nests pairs to the left as Sequence does; each new pair pads its shorter side again.
        spawn = create(folded, actions.at(i));
        if (!spawn) {
            return nullptr;
        }
        folded = spawn;
    }
    return spawn;
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    TS_FAIL_IF(!one || !two, false, "action: a spawn needs two actions");
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    ActionInterval::initWithDuration(std::max(d1, d2));

    // The delays are made here, so running the spawn allocates nothing.
    if (d1 > d2) {
        // The shorter side is followed by a delay, so both sides last equally long and can take
        // the same fraction. With durations 1 and 3, the first becomes a sequence of itself and a
        // delay of 2.
        two = Sequence::create(two, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::create(one, DelayTime::create(d2 - d1));
    }
    // Padding can fail and leave a null here. Nothing has been retained yet, so returning false
    // leaves the held actions as they were.
    if (!one || !two) {
        return false;
    }
    one->retain();
    two->retain();
    TS_SAFE_RELEASE(_one);
    TS_SAFE_RELEASE(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn() {
    TS_SAFE_RELEASE(_one);
    TS_SAFE_RELEASE(_two);
}

Spawn* Spawn::clone() const {
    FiniteTimeAction* one = asFiniteTime(_one->clone());
    FiniteTimeAction* two = asFiniteTime(_two->clone());
    if (!one || !two) {
        return nullptr;
    }
    // The copied sides already include their padding, so at most a rounding-sized delay is added.
    return create(one, two);
}

Spawn* Spawn::reverse() const {
    FiniteTimeAction* one = asFiniteTime(_one->reverse());
    FiniteTimeAction* two = asFiniteTime(_two->reverse());
    if (!one || !two) {
        return nullptr;
    }
    // A padded side reverses to its delay first and its action second. Actions that began together
    // therefore end together in the reverse.
    return create(one, two);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float time) {
    _one->update(time);
    _two->update(time);
}

// --- Repeat ----------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return finishCreate(new (std::nothrow) Repeat(),
                        [&](Repeat* r) { return r->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    TS_FAIL_IF(!action, false, "action: a repeat needs an action");
    ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    // The caller's count is kept apart from _times, which may be lowered below. Copies are made
    // from this one; otherwise every clone of a clone would lose a repetition.
    _requestedTimes = times;
    _times = times;
    _innerIsInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    // An instant inner action runs in the step that completes each repetition, and the step that
    // reaches the end completes the last one too, so one repetition fewer is counted. A count of 0 stays
    // 0 rather than wrapping round to four billion repetitions.
    if (_innerIsInstant && _times > 0) {
        --_times;
    }
    _total = 0;
    action->retain();
    TS_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    return true;
}

Repeat::~Repeat() {
    TS_SAFE_RELEASE(_innerAction);
}

bool Repeat::isDone() const {
    // Completion goes by the counted repetitions, not by the elapsed time as in the base.
    return _total == _times;
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* inner = asFiniteTime(_innerAction->clone());
    return inner ? create(inner, _requestedTimes) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* inner = asFiniteTime(_innerAction->reverse());
    return inner ? create(inner, _requestedTimes) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // _nextTime is the fraction of the whole at which the current repetition ends, a third for
    // three repetitions of an interval action.
    _nextTime = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float time) {
    // The share of the whole that one repetition takes.
    const float share = _innerAction->getDuration() / _duration;
    if (time < _nextTime) {
        // Still inside the current repetition: for three repetitions, time 0.5 gives 1.5, whose
        // fractional part 0.5 goes to the inner action.
        _innerAction->update(std::fmod(static_cast<float>(_times) * time, 1.0f));
        return;
    }
    // A long step may cross several ends, so every repetition passed is finished, counted and
    // restarted in turn. The stop and start let the inner action begin afresh from the state the
    // last round left.
    while (time > _nextTime && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        _nextTime = share * static_cast<float>(_total + 1);
    }
    // At the very end time can equal _nextTime, which the strict comparison above leaves
    // uncounted; without this the last repetition would never be completed.
    if (time >= 1.0f && _total < _times) {
        ++_total;
    }
    if (_innerIsInstant) {
        return;
    }
    if (_total == _times) {
        _innerAction->update(1.0f);
        _innerAction->stop();
    } else {
        // The fraction of the repetition just entered (not of the whole repeat).
        _innerAction->update(share > 0.0f ? (time - (_nextTime - share)) / share : 0.0f);
    }
}

// --- RepeatForever ---------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return finishCreate(new (std::nothrow) RepeatForever(),
                        [&](RepeatForever* r) { return r->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    TS_FAIL_IF(!action, false, "action: a repeat-forever needs an action");
    action->retain();
    TS_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() {
    TS_SAFE_RELEASE(_innerAction);
}

bool RepeatForever::isDone() const {
    // Never finishes by itself, so it runs until something stops it.
    return false;
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* inner = asInterval(_innerAction->clone());
    return inner ? create(inner) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* inner = asInterval(_innerAction->reverse());
    return inner ? create(inner) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        const float innerDuration = _innerAction->getDuration();
        float overshoot = _innerAction->getElapsed() - innerDuration;
        // After a very long step only the phase is kept. An overshoot of 2.25 on a 1-second action
        // becomes 0.25, and the whole rounds in between are skipped, not run.
        if (overshoot > innerDuration) {
            overshoot = std::fmod(overshoot, innerDuration);
        }
        _innerAction->startWithTarget(_target);
        // The first tick shows the start state; the overshoot then carries the phase on.
        _innerAction->step(0.0f);
        _innerAction->step(overshoot);
    }
}

// The inner action advances in step alone. A composite that drives its parts through update would
// leave it standing still.
void RepeatForever::update(float) {}

// --- DelayTime -------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float durationSeconds) {
    return finishCreate(new (std::nothrow) DelayTime(),
                        [&](DelayTime* d) { return d->initWithDuration(durationSeconds); });
}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(_duration);
}

DelayTime* DelayTime::reverse() const {
    // Waiting has no direction, so the reverse is an equal wait; in a reversed sequence it keeps
    // the gap between its neighbours.
    return DelayTime::create(_duration);
}

// Nothing to apply: the delay works purely through its duration, which step or the enclosing
// composite counts down.
void DelayTime::update(float) {}

} // namespace tessel
