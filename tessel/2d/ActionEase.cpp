/*
 * Wraps an interval action and bends the time it sees: update receives the elapsed fraction of the
 * duration, runs it through a curve and hands the result to the inner action's update. The base
 * class holds the inner action, takes over its duration and passes start and stop on to it. The
 * concrete eases supply the curve, and build their clone and reverse around a fresh copy or
 * opposite of the inner action. Two macros generate the eases that differ only by curve, one of
 * them for curves with a period. An ease needs its inner action set by init before it is started,
 * since the later calls go straight to it.
 */
#include "2d/ActionEase.h"

#include <new>

#include "2d/ActionCreate.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {
using action_create::asInterval;
using action_create::finishCreate;

} // namespace

// --- ActionEase ------------------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    // A null inner action ends the init with false; finishCreate then releases the half-made ease,
    // so create returns null.
    TS_FAIL_IF(!action, false, "action: an ease needs an inner action");
    // The duration is read once, here: changing the inner action's duration afterwards does not
    // change the ease's.
    ActionInterval::initWithDuration(action->getDuration());
    // Retained before the old one is released, so that passing the action already held cannot
    // destroy it in between.
    action->retain();
    TS_SAFE_RELEASE(_inner);
    _inner = action;
    return true;
}

// Also runs for an ease whose init failed, which may hold no inner action yet.
ActionEase::~ActionEase() {
    TS_SAFE_RELEASE(_inner);
}

// The pointer is borrowed: the ease keeps its own reference, so a caller who needs the action for
// longer than the ease lives must retain it.
ActionInterval* ActionEase::getInnerAction() {
    return _inner;
}

// A subclass that does not override this cannot be copied, and neither can an ease around it: the
// outer clone finds no inner copy and returns null too.
ActionEase* ActionEase::clone() const {
    return nullptr;
}

ActionEase* ActionEase::reverse() const {
    return nullptr;
}

// The base runs first because it sets _target, which the next call passes on. The inner action
// gets its target only through here.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

// Passed on so that the inner action clears its target as well and can finish its own work first.
void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Without a curve the fraction goes through unchanged, 0.25 as 0.25. The inner action is driven by
// update alone, not by step, so the ease's clock is the one that counts.
void ActionEase::update(float time) {
    _inner->update(time);
}

// --- EaseElastic -----------------------------------------------------------------------------------

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    // Kept for update, which gives it to the curve, and for clone and reverse, which hand it to
    // the new ease.
    _period = period;
    return true;
}

// --- EaseBezierAction ------------------------------------------------------------------------------

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    // A failed allocation gives null instead of throwing, and finishCreate checks for it before
    // running the init.
    return finishCreate(new (std::nothrow) EaseBezierAction(),
                        [&](EaseBezierAction* e) { return e->initWithAction(action); });
}

// create does not take these values, so they are set on the finished ease, as clone and reverse do
// below. They are read afresh at each update, so a change during the run takes effect at the next
// one.
void EaseBezierAction::setBezierParams(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    // The inner action is copied, not shared: it holds a single target, which starting a second
    // ease would overwrite. A null copy, or one that is not an interval action, comes out of
    // asInterval as null and makes the whole clone null.
    ActionInterval* inner = asInterval(_inner->clone());
    EaseBezierAction* ease = inner ? create(inner) : nullptr;
    if (ease) {
        ease->setBezierParams(_p0, _p1, _p2, _p3);
    }
    return ease;
}

ActionEase* EaseBezierAction::reverse() const {
    // An inner action with no opposite gives null here, and then the ease has none either.
    ActionInterval* inner = asInterval(_inner->reverse());
    EaseBezierAction* ease = inner ? create(inner) : nullptr;
    if (ease) {
        ease->setBezierParams(_p3, _p2, _p1, _p0);
    }
    return ease;
}

// Only the inner action sees the curved value; the ease's own progress stays linear. If the curve
// turns 0.5 into 0.2, the inner action stands at a fifth of its motion when half the time has
// passed.
void EaseBezierAction::update(float time) {
    _inner->update(TweenFunction::bezierAt(_p0, _p1, _p2, _p3, time));
}

// --- The curve eases -------------------------------------------------------------------------------
// Each differs only in its curve and the class of its reverse.

#define TS_DEFINE_CURVE_EASE(Class, Curve, Reverse)                                                          \
    Class* Class::create(ActionInterval* action) {                                                           \
        return finishCreate(new (std::nothrow) Class(),                                                      \
                            [&](Class* e) { return e->initWithAction(action); });                            \
    }                                                                                                        \
    Class* Class::clone() const {                                                                            \
        ActionInterval* inner = asInterval(_inner->clone());                                                 \
        return inner ? Class::create(inner) : nullptr;                                                       \
    }                                                                                                        \
    ActionEase* Class::reverse() const {                                                                     \
        ActionInterval* inner = asInterval(_inner->reverse());                                               \
        return inner ? Reverse::create(inner) : nullptr;                                                     \
    }                                                                                                        \
    void Class::update(float time) {                                                                         \
        _inner->update(TweenFunction::Curve(time));                                                          \
    }

// As above, with a period carried along: an ease created with 0.5 gives a clone and a reverse that
// also use 0.5, not the default. The create without a period forwards to the other one, so both
// share one init path.
#define TS_DEFINE_ELASTIC_EASE(Class, Curve, Reverse)                                                        \
    Class* Class::create(ActionInterval* action) {                                                           \
        return create(action, TweenFunction::kDefaultElasticPeriod);                                         \
    }                                                                                                        \
    Class* Class::create(ActionInterval* action, float period) {                                             \
        return finishCreate(new (std::nothrow) Class(),                                                      \
                            [&](Class* e) { return e->initWithAction(action, period); });                    \
    }                                                                                                        \
    Class* Class::clone() const {                                                                            \
        ActionInterval* inner = asInterval(_inner->clone());                                                 \
        return inner ? Class::create(inner, _period) : nullptr;                                              \
    }                                                                                                        \
    ActionEase* Class::reverse() const {                                                                     \
        ActionInterval* inner = asInterval(_inner->reverse());                                               \
        return inner ? Reverse::create(inner, _period) : nullptr;                                            \
    }                                                                                                        \
    void Class::update(float time) {                                                                         \
        _inner->update(TweenFunction::Curve(time, _period));                                                 \
    }

// The third name is the class reverse makes. The exponential, sine, back, elastic and bounce
// families swap In with Out, while each quadratic, cubic, quartic, quintic and circle ease names
// itself, as every InOut does. A class may name one defined further down, since the header already
// declares them all.
TS_DEFINE_CURVE_EASE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
TS_DEFINE_CURVE_EASE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
TS_DEFINE_CURVE_EASE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
TS_DEFINE_CURVE_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
TS_DEFINE_CURVE_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
TS_DEFINE_CURVE_EASE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
TS_DEFINE_CURVE_EASE(EaseBackIn, backEaseIn, EaseBackOut)
TS_DEFINE_CURVE_EASE(EaseBackOut, backEaseOut, EaseBackIn)
TS_DEFINE_CURVE_EASE(EaseBackInOut, backEaseInOut, EaseBackInOut)
TS_DEFINE_ELASTIC_EASE(EaseElasticIn, elasticEaseIn, EaseElasticOut)
TS_DEFINE_ELASTIC_EASE(EaseElasticOut, elasticEaseOut, EaseElasticIn)
TS_DEFINE_ELASTIC_EASE(EaseElasticInOut, elasticEaseInOut, EaseElasticInOut)
TS_DEFINE_CURVE_EASE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
TS_DEFINE_CURVE_EASE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
TS_DEFINE_CURVE_EASE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)
TS_DEFINE_CURVE_EASE(EaseQuadraticActionIn, quadEaseIn, EaseQuadraticActionIn)
TS_DEFINE_CURVE_EASE(EaseQuadraticActionOut, quadEaseOut, EaseQuadraticActionOut)
TS_DEFINE_CURVE_EASE(EaseQuadraticActionInOut, quadEaseInOut, EaseQuadraticActionInOut)
TS_DEFINE_CURVE_EASE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn)
TS_DEFINE_CURVE_EASE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut)
TS_DEFINE_CURVE_EASE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)
TS_DEFINE_CURVE_EASE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn)
TS_DEFINE_CURVE_EASE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
TS_DEFINE_CURVE_EASE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn)
TS_DEFINE_CURVE_EASE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut)
TS_DEFINE_CURVE_EASE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
TS_DEFINE_CURVE_EASE(EaseCircleActionIn, circEaseIn, EaseCircleActionIn)
TS_DEFINE_CURVE_EASE(EaseCircleActionOut, circEaseOut, EaseCircleActionOut)
TS_DEFINE_CURVE_EASE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)

#undef TS_DEFINE_CURVE_EASE
#undef TS_DEFINE_ELASTIC_EASE

} // namespace tessel
