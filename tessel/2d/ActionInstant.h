// Actions that do all their work in one update: show, hide, remove the node, call a function. Run on
// their own they act in the first action pass that reaches their node; inside a sequence they act when
// the sequence passes them.
#pragma once

#include <functional>

#include "2d/Action.h"

namespace tessel {

/// The base of the one-update actions. Its duration stays 0 (a sequence gives such a part a split of 0).
class ActionInstant : public FiniteTimeAction {
public:
    /// Null: the base has no copy.
    ActionInstant* clone() const override;
    /// Null: the base has no opposite.
    ActionInstant* reverse() const override;
    /// Always true, so the manager stops an instant action after its first step.
    bool isDone() const override;
    /// Ignores dt and applies the action: update(1).
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

/// Makes the target visible.
class Show : public ActionInstant {
public:
    /// A new autoreleased show action, or null when memory runs out.
    static Show* create();

    void update(float time) override;
    /// A hide action.
    ActionInstant* reverse() const override;
    Show* clone() const override;

protected:
    Show() = default;
};

/// Makes the target invisible.
class Hide : public ActionInstant {
public:
    /// A new autoreleased hide action, or null when memory runs out.
    static Hide* create();

    void update(float time) override;
    /// A show action.
    ActionInstant* reverse() const override;
    Hide* clone() const override;

protected:
    Hide() = default;
};

/// Removes the target from its parent, with or without the cleanup that drops its actions and timers.
/// With cleanup the composite running this action may be removed too; the action manager keeps it alive
/// until its step returns.
class RemoveSelf : public ActionInstant {
public:
    /// A new autoreleased removal action, or null when memory runs out.
    static RemoveSelf* create(bool cleanup = true);

    void update(float time) override;
    /// The same removal.
    RemoveSelf* reverse() const override;
    RemoveSelf* clone() const override;

    bool isCleanup() const { return _cleanup; }

protected:
    explicit RemoveSelf(bool cleanup) : _cleanup(cleanup) {}

    bool _cleanup;
};

/// Calls a function object when it runs. The function object (and what it captured) lives as long as
/// the action.
class CallFunc : public ActionInstant {
public:
    /// A new autoreleased call action holding a copy of the function object (an empty one is allowed and
    /// does nothing), or null when memory runs out.
    static CallFunc* create(const std::function<void()>& function);

    /// Calls the function object when there is one.
    virtual void execute();

    /// execute().
    void update(float time) override;
    /// Its own clone: the same function is called again.
    CallFunc* reverse() const override;
    /// A call action with a copy of the function object.
    CallFunc* clone() const override;

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

/// Calls a function object with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    /// A new autoreleased call action holding a copy of the node function object, or null when memory
    /// runs out.
    static CallFuncN* create(const std::function<void(Node*)>& function);

    /// Calls the node function object with the current target when there is one.
    void execute() override;

    CallFuncN* reverse() const override;
    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace tessel
