// Owns the running actions of every node and steps them once per frame. The director registers update
// with the scheduler at Scheduler::kPrioritySystem, so actions step before every other per-frame update.
#pragma once

#include "base/Ref.h"

namespace tessel {

class Action;
class Node;
struct ActionTargetRecord;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    /// Appends the action (retained) to the node's list and starts it on the node at once. A node's first
    /// action creates its record with the given paused flag and retains the node; a node that already has
    /// a record keeps its own paused state. The action must not be in any list yet. A null action or node
    /// is refused with a log line. Main thread.
    void addAction(Action* action, Node* target, bool paused);

    /// Drops every action of the node (released, not stopped). A null node or one without actions is
    /// ignored.
    void removeAllActionsFromTarget(Node* target);

    /// Drops the action from the list of its owner node (released, not stopped); null is ignored.
    void removeAction(Action* action);

    /// Drops the node's first action with this tag whose owner node is the node.
    void removeActionByTag(int tag, Node* target);

    /// Drops every action of the node with this tag whose owner node is the node.
    void removeAllActionsByTag(int tag, Node* target);

    /// Drops every action of the node whose flags share a bit with the mask and whose owner node is the
    /// node; a zero mask drops nothing.
    void removeActionsByFlags(unsigned int flags, Node* target);

    /// The node's first action with this tag (its owner node is not compared), or null.
    Action* getActionByTag(int tag, const Node* target) const;

    /// How many actions the node has in its list now; 0 without a record.
    int getNumberOfRunningActionsInTarget(const Node* target) const;

    /// Stops / restarts stepping the node's actions; they keep their state. Without a record, nothing.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// The per-frame pass: steps every unpaused node's actions in the order the nodes got their first
    /// action, each node's in the order they were added; an action done after its step is stopped and
    /// dropped. Actions may add and remove actions (their own included) and nodes during the pass.
    void update(float dt);

private:
    ActionTargetRecord* findRecord(const Node* target) const;
    void ensureActionCapacity(ActionTargetRecord* record);
    /// Returns true when the record was deleted (its list emptied outside its own turn).
    bool removeActionAtIndex(int index, ActionTargetRecord* record);
    void deleteTargetRecord(ActionTargetRecord* record);

    ActionTargetRecord* _targets = nullptr;
    ActionTargetRecord* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace tessel
