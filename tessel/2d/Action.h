// The root of every action, and the base of the actions that last a known time. The concrete actions
// derive from ActionInterval, ActionInstant or FiniteTimeAction; ActionManager runs them.
#pragma once

#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace tessel {

class Node;

class Action : public Ref, public Clonable {
public:
    /// The tag of an action nobody tagged.
    static constexpr int kInvalidTag = -1;

    ~Action() override;

    /// "<Action | Tag = %d" with the tag (no closing bracket).
    virtual std::string description() const;

    /// A new autoreleased action with the same parameters that has never run, or null when the action
    /// cannot be copied (the base).
    Action* clone() const override;

    /// A new autoreleased action playing the opposite motion, or null when there is none (the base).
    virtual Action* reverse() const;

    /// Whether the action has finished; the manager stops and drops it after the step that makes this
    /// true. The base is always done.
    virtual bool isDone() const;

    /// Called by the manager once, when the action is added: the node becomes both the owner node and
    /// the target.
    virtual void startWithTarget(Node* target);

    /// Called by the manager after the step that finished the action: clears the target and keeps the
    /// owner node. Removing an action early does not call it.
    virtual void stop();

    /// One frame of dt seconds. The base does nothing.
    virtual void step(float dt);

    /// Applies the state at the given fraction of the action, 0 to 1. The base does nothing.
    virtual void update(float time);

    /// The node being changed while the action runs; null before the start and after the stop. Not
    /// retained.
    Node* getTarget() const { return _target; }
    /// Sets the target only; nothing is started.
    void setTarget(Node* target) { _target = target; }

    /// The node the action was last started on; it survives stop. Not retained. The manager finds an
    /// action's list through it.
    Node* getOwnerNode() const { return _ownerNode; }
    /// Sets the owner node only; nothing is started.
    void setOwnerNode(Node* ownerNode) { _ownerNode = ownerNode; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    /// A user bit set matched by ActionManager::removeActionsByFlags.
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action();

    Node* _ownerNode = nullptr;
    Node* _target = nullptr;
    int _tag = kInvalidTag;
    unsigned int _flags = 0;
};

/// An action with a duration in seconds (0 when constructed).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float durationSeconds) { _duration = durationSeconds; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace tessel
