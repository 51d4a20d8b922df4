// The per-node records live in a uthash table keyed by the node's address: lookup by pointer, iteration
// in insertion order, and records of other nodes can go while one node's actions are being stepped.
#include "2d/ActionManager.h"

#include <uthash.h>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Macros.h"
#include "base/RefArray.h"

namespace tessel {

struct ActionTargetRecord {
    RefArray* actions;
    Node* target;
    int actionIndex;
    Action* currentAction;
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {
constexpr int64_t kActionsCapacity = 4;

Action* actionAt(const ActionTargetRecord* record, int64_t index) {
    return static_cast<Action*>(record->actions->items[index]);
}

ActionTargetRecord* nextRecord(const ActionTargetRecord* record) {
    return record != nullptr ? static_cast<ActionTargetRecord*>(record->hh.next) : nullptr;
}

// Each node's turn reads its record, then the record's array, then the array's items, then the first
// action, each found through the one before and each usually out of the cache: one turn after the other
// they would wait on four misses in a row. Asking for each one turn before it is read, at growing
// distances ahead, lets them arrive while the turns before run. The records ahead are read as the list
// stands now (a turn may delete other records), and only their first action is asked for.
// Inlined by force: out of line, the compiler takes a function of loads and prefetches alone for one
// without effects and drops its calls.
[[gnu::always_inline]] inline void prefetchTurnsAhead(const ActionTargetRecord* record) {
    const ActionTargetRecord* next = nextRecord(record);
    if (next == nullptr) {
        return;
    }
    if (next->actions != nullptr && next->actions->count > 0) {
        __builtin_prefetch(next->actions->items[0]);
    }
    const ActionTargetRecord* second = nextRecord(next);
    if (second == nullptr) {
        return;
    }
    if (second->actions != nullptr) {
        __builtin_prefetch(second->actions->items);
    }
    const ActionTargetRecord* third = nextRecord(second);
    if (third == nullptr) {
        return;
    }
    __builtin_prefetch(third->actions);
    __builtin_prefetch(third->hh.next);
}
} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    ActionTargetRecord* record = nullptr;
    ActionTargetRecord* next = nullptr;
    HASH_ITER(hh, _targets, record, next) {
        removeAllActionsFromTarget(record->target);
    }
}

ActionTargetRecord* ActionManager::findRecord(const Node* target) const {
    ActionTargetRecord* record = nullptr;
    HASH_FIND_PTR(_targets, &target, record);
    return record;
}

void ActionManager::ensureActionCapacity(ActionTargetRecord* record) {
    if (!record->actions) {
        record->actions = RefArray::create(kActionsCapacity);
    } else if (record->actions->count == record->actions->capacity) {
        record->actions->doubleCapacity();
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    TS_FAIL_IF(!action, , "actionmanager: addAction with a null action");
    TS_FAIL_IF(!target, , "actionmanager: addAction of %s> with a null target",
               action->description().c_str());

    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        record = new ActionTargetRecord{};
        record->paused = paused;
        record->target = target;
        target->retain();
        HASH_ADD_PTR(_targets, target, record);
    }
    ensureActionCapacity(record);
    TS_ASSERT(!record->actions->containsObject(action), "addAction: %s> is already running on this node",
              action->description().c_str());
    record->actions->appendObject(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) {
        return;
    }
    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        return;
    }
    // The action being stepped must outlive its own step; update drops the extra reference.
    if (record->currentAction && !record->currentActionSalvaged &&
        record->actions->containsObject(record->currentAction)) {
        record->currentAction->retain();
        record->currentActionSalvaged = true;
    }
    record->actions->removeAllObjects();
    if (record == _currentTarget) {
        _currentTargetSalvaged = true;
        // As if each action had been removed one by one: the pass goes on with whatever is added next.
        record->actionIndex = -1;
    } else {
        deleteTargetRecord(record);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    ActionTargetRecord* record = findRecord(action->getOwnerNode());
    if (!record) {
        return;
    }
    int64_t index = record->actions->indexOfObject(action);
    if (index >= 0) {
        removeActionAtIndex(static_cast<int>(index), record);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        return;
    }
    for (int64_t i = 0; i < record->actions->count; ++i) {
        Action* action = actionAt(record, i);
        if (action && action->getTag() == tag && action->getOwnerNode() == target) {
            removeActionAtIndex(static_cast<int>(i), record);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        return;
    }
    int64_t i = 0;
    while (i < record->actions->count) {
        Action* action = actionAt(record, i);
        if (action && action->getTag() == tag && action->getOwnerNode() == target) {
            if (removeActionAtIndex(static_cast<int>(i), record)) {
                return;
            }
        } else {
            ++i;
        }
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0) {
        return;
    }
    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        return;
    }
    int64_t i = 0;
    while (i < record->actions->count) {
        Action* action = actionAt(record, i);
        if (action && (action->getFlags() & flags) != 0 && action->getOwnerNode() == target) {
            if (removeActionAtIndex(static_cast<int>(i), record)) {
                return;
            }
        } else {
            ++i;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    ActionTargetRecord* record = findRecord(target);
    if (!record) {
        return nullptr;
    }
    for (int64_t i = 0; i < record->actions->count; ++i) {
        Action* action = actionAt(record, i);
        if (action && action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    ActionTargetRecord* record = findRecord(target);
    return record ? static_cast<int>(record->actions->count) : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (ActionTargetRecord* record = findRecord(target)) {
        record->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (ActionTargetRecord* record = findRecord(target)) {
        record->paused = false;
    }
}

bool ActionManager::removeActionAtIndex(int index, ActionTargetRecord* record) {
    Action* action = actionAt(record, index);
    if (action == record->currentAction && !record->currentActionSalvaged) {
        action->retain();
        record->currentActionSalvaged = true;
    }
    record->actions->removeObjectAtIndex(index, true);
    // Keeps the pass in progress from skipping the action that moved into the freed slot.
    if (record->actionIndex >= index) {
        record->actionIndex--;
    }
    if (record->actions->count == 0) {
        if (record == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteTargetRecord(record);
            return true;
        }
    }
    return false;
}

void ActionManager::deleteTargetRecord(ActionTargetRecord* record) {
    // Unlinked first, so that an action or node destroyed below cannot find the half-deleted record.
    HASH_DEL(_targets, record);
    RefArray::free(record->actions);
    Node* target = record->target;
    delete record;
    target->release();
}

void ActionManager::update(float dt) {
    ActionTargetRecord* record = _targets;
    while (record) {
        _currentTarget = record;
        _currentTargetSalvaged = false;
        prefetchTurnsAhead(record);

        if (!record->paused) {
            // The count is read again after every step: steps add and remove actions of this node.
            for (record->actionIndex = 0; record->actionIndex < record->actions->count;
                 ++record->actionIndex) {
                Action* action = actionAt(record, record->actionIndex);
                record->currentAction = action;
                if (!action) {
                    continue;
                }
                record->currentActionSalvaged = false;
                action->step(dt);

                if (record->currentActionSalvaged) {
                    // Removed during its own step: only the salvage reference is left to drop.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    if (record->currentActionSalvaged) {
                        action->release(); // it removed itself from its stop
                    } else {
                        record->currentAction = nullptr;
                        // Removed from this record, where it was stepped, even when its owner node has
                        // been changed since it started.
                        int64_t index = record->actions->indexOfObject(action);
                        if (index >= 0) {
                            removeActionAtIndex(static_cast<int>(index), record);
                        }
                    }
                }
                record->currentAction = nullptr;
            }
        }

        // Read only now: the turn may have deleted other records, never this one.
        auto* next = static_cast<ActionTargetRecord*>(record->hh.next);
        if (_currentTargetSalvaged && record->actions->count == 0) {
            deleteTargetRecord(record);
        }
        record = next;
    }
    _currentTarget = nullptr;
}

} // namespace tessel
