// Ease actions: each wraps an interval action and feeds it an eased fraction of its own time (the curves
// are in TweenFunction). Eased fractions are not clamped, so back and elastic eases overshoot.
#pragma once

#include "2d/ActionInterval.h"
#include "2d/TweenFunction.h"

namespace tessel {

/// The base of the eases: lasts as long as its inner action, starts and stops it with itself and passes
/// the fraction on unchanged. It has no clone and no reverse of its own.
class ActionEase : public ActionInterval {
public:
    /// The inner action, retained.
    virtual ActionInterval* getInnerAction();

    /// Takes the inner action's duration and retains it. False (logged) for a null action.
    bool initWithAction(ActionInterval* action);

    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    /// The interval start, then the inner action's start on the same target.
    void startWithTarget(Node* target) override;
    /// The inner action's stop, then the ease's own.
    void stop() override;
    void update(float time) override;

protected:
    ActionEase() = default;
    ~ActionEase() override;

    ActionInterval* _inner = nullptr;
};

/// The base of the elastic eases: adds the period of the oscillation.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

    bool initWithAction(ActionInterval* action, float period = TweenFunction::kDefaultElasticPeriod);

protected:
    EaseElastic() = default;

    float _period = TweenFunction::kDefaultElasticPeriod;
};

/// The base of the bounce eases.
class EaseBounce : public ActionEase {
protected:
    EaseBounce() = default;
};

/// Feeds the inner action a cubic Bezier of the fraction through four control values (0 until set).
class EaseBezierAction : public ActionEase {
public:
    /// A new autoreleased ease with the control values at 0, or null for a null inner action.
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParams(float p0, float p1, float p2, float p3);

    /// The same control values around the inner clone.
    EaseBezierAction* clone() const override;
    /// The control values in reverse order around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

/// Feeds the inner action expoEaseIn of the fraction.
class EaseExponentialIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseExponentialIn* create(ActionInterval* action);

    EaseExponentialIn* clone() const override;
    /// A EaseExponentialOut around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialIn() = default;
};

/// Feeds the inner action expoEaseOut of the fraction.
class EaseExponentialOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseExponentialOut* create(ActionInterval* action);

    EaseExponentialOut* clone() const override;
    /// A EaseExponentialIn around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialOut() = default;
};

/// Feeds the inner action expoEaseInOut of the fraction.
class EaseExponentialInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseExponentialInOut* create(ActionInterval* action);

    EaseExponentialInOut* clone() const override;
    /// A EaseExponentialInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialInOut() = default;
};

/// Feeds the inner action sineEaseIn of the fraction.
class EaseSineIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    /// A EaseSineOut around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineIn() = default;
};

/// Feeds the inner action sineEaseOut of the fraction.
class EaseSineOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    /// A EaseSineIn around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineOut() = default;
};

/// Feeds the inner action sineEaseInOut of the fraction.
class EaseSineInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseSineInOut* create(ActionInterval* action);

    EaseSineInOut* clone() const override;
    /// A EaseSineInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineInOut() = default;
};

/// Feeds the inner action backEaseIn of the fraction.
class EaseBackIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    /// A EaseBackOut around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackIn() = default;
};

/// Feeds the inner action backEaseOut of the fraction.
class EaseBackOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    /// A EaseBackIn around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackOut() = default;
};

/// Feeds the inner action backEaseInOut of the fraction.
class EaseBackInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBackInOut* create(ActionInterval* action);

    EaseBackInOut* clone() const override;
    /// A EaseBackInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackInOut() = default;
};

/// Feeds the inner action elasticEaseIn of the fraction with the period.
class EaseElasticIn : public EaseElastic {
public:
    /// A new autoreleased ease with the period 0.3, or null for a null inner action.
    static EaseElasticIn* create(ActionInterval* action);
    /// A new autoreleased ease with the period (in units of the time fraction), or null for a null
    /// inner action.
    static EaseElasticIn* create(ActionInterval* action, float period);

    EaseElasticIn* clone() const override;
    /// A EaseElasticOut with the same period around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticIn() = default;
};

/// Feeds the inner action elasticEaseOut of the fraction with the period.
class EaseElasticOut : public EaseElastic {
public:
    /// A new autoreleased ease with the period 0.3, or null for a null inner action.
    static EaseElasticOut* create(ActionInterval* action);
    /// A new autoreleased ease with the period (in units of the time fraction), or null for a null
    /// inner action.
    static EaseElasticOut* create(ActionInterval* action, float period);

    EaseElasticOut* clone() const override;
    /// A EaseElasticIn with the same period around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticOut() = default;
};

/// Feeds the inner action elasticEaseInOut of the fraction with the period.
class EaseElasticInOut : public EaseElastic {
public:
    /// A new autoreleased ease with the period 0.3, or null for a null inner action.
    static EaseElasticInOut* create(ActionInterval* action);
    /// A new autoreleased ease with the period (in units of the time fraction), or null for a null
    /// inner action.
    static EaseElasticInOut* create(ActionInterval* action, float period);

    EaseElasticInOut* clone() const override;
    /// A EaseElasticInOut (the same class) with the same period around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticInOut() = default;
};

/// Feeds the inner action bounceEaseIn of the fraction.
class EaseBounceIn : public EaseBounce {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBounceIn* create(ActionInterval* action);

    EaseBounceIn* clone() const override;
    /// A EaseBounceOut around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceIn() = default;
};

/// Feeds the inner action bounceEaseOut of the fraction.
class EaseBounceOut : public EaseBounce {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBounceOut* create(ActionInterval* action);

    EaseBounceOut* clone() const override;
    /// A EaseBounceIn around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceOut() = default;
};

/// Feeds the inner action bounceEaseInOut of the fraction.
class EaseBounceInOut : public EaseBounce {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseBounceInOut* create(ActionInterval* action);

    EaseBounceInOut* clone() const override;
    /// A EaseBounceInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceInOut() = default;
};

/// Feeds the inner action quadEaseIn of the fraction.
class EaseQuadraticActionIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuadraticActionIn* create(ActionInterval* action);

    EaseQuadraticActionIn* clone() const override;
    /// A EaseQuadraticActionIn (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionIn() = default;
};

/// Feeds the inner action quadEaseOut of the fraction.
class EaseQuadraticActionOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuadraticActionOut* create(ActionInterval* action);

    EaseQuadraticActionOut* clone() const override;
    /// A EaseQuadraticActionOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionOut() = default;
};

/// Feeds the inner action quadEaseInOut of the fraction.
class EaseQuadraticActionInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuadraticActionInOut* create(ActionInterval* action);

    EaseQuadraticActionInOut* clone() const override;
    /// A EaseQuadraticActionInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionInOut() = default;
};

/// Feeds the inner action cubicEaseIn of the fraction.
class EaseCubicActionIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCubicActionIn* create(ActionInterval* action);

    EaseCubicActionIn* clone() const override;
    /// A EaseCubicActionIn (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionIn() = default;
};

/// Feeds the inner action cubicEaseOut of the fraction.
class EaseCubicActionOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCubicActionOut* create(ActionInterval* action);

    EaseCubicActionOut* clone() const override;
    /// A EaseCubicActionOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionOut() = default;
};

/// Feeds the inner action cubicEaseInOut of the fraction.
class EaseCubicActionInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCubicActionInOut* create(ActionInterval* action);

    EaseCubicActionInOut* clone() const override;
    /// A EaseCubicActionInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionInOut() = default;
};

/// Feeds the inner action quartEaseIn of the fraction.
class EaseQuarticActionIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuarticActionIn* create(ActionInterval* action);

    EaseQuarticActionIn* clone() const override;
    /// A EaseQuarticActionIn (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionIn() = default;
};

/// Feeds the inner action quartEaseInOut of the fraction.
class EaseQuarticActionInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuarticActionInOut* create(ActionInterval* action);

    EaseQuarticActionInOut* clone() const override;
    /// A EaseQuarticActionInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionInOut() = default;
};

/// Feeds the inner action quintEaseIn of the fraction.
class EaseQuinticActionIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuinticActionIn* create(ActionInterval* action);

    EaseQuinticActionIn* clone() const override;
    /// A EaseQuinticActionIn (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionIn() = default;
};

/// Feeds the inner action quintEaseOut of the fraction.
class EaseQuinticActionOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuinticActionOut* create(ActionInterval* action);

    EaseQuinticActionOut* clone() const override;
    /// A EaseQuinticActionOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionOut() = default;
};

/// Feeds the inner action quintEaseInOut of the fraction.
class EaseQuinticActionInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseQuinticActionInOut* create(ActionInterval* action);

    EaseQuinticActionInOut* clone() const override;
    /// A EaseQuinticActionInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionInOut() = default;
};

/// Feeds the inner action circEaseIn of the fraction.
class EaseCircleActionIn : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCircleActionIn* create(ActionInterval* action);

    EaseCircleActionIn* clone() const override;
    /// A EaseCircleActionIn (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionIn() = default;
};

/// Feeds the inner action circEaseOut of the fraction.
class EaseCircleActionOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCircleActionOut* create(ActionInterval* action);

    EaseCircleActionOut* clone() const override;
    /// A EaseCircleActionOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionOut() = default;
};

/// Feeds the inner action circEaseInOut of the fraction.
class EaseCircleActionInOut : public ActionEase {
public:
    /// A new autoreleased ease, or null for a null inner action.
    static EaseCircleActionInOut* create(ActionInterval* action);

    EaseCircleActionInOut* clone() const override;
    /// A EaseCircleActionInOut (the same class) around the inner reverse; null without one.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionInOut() = default;
};

} // namespace tessel
