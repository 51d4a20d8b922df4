// The last step of the action creators, shared by the action families' source files.
#pragma once

#include "2d/ActionInterval.h"
#include "base/Create.h"

namespace tessel::action_create {

/// The new action autoreleased, or null when it could not be allocated.
using tessel::autoreleased;

/// Runs the init that fills a new action and hands the action out autoreleased; a failed init releases
/// the half-made action.
template <class T, class Init> T* finishCreate(T* action, Init&& init) {
    if (action && init(action)) {
        action->autorelease();
        return action;
    }
    if (action) {
        action->release();
    }
    return nullptr;
}

/// The action as an interval action (the kind the composite actions hold), or null for another kind.
inline ActionInterval* asInterval(Action* action) {
    return dynamic_cast<ActionInterval*>(action);
}

} // namespace tessel::action_create
