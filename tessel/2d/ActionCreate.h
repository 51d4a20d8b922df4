// The last step of the action creators, shared by the action families' source files.
#pragma once

namespace tessel::action_create {

/// The new action autoreleased, or null when it could not be allocated.
template <class T> T* autoreleased(T* action) {
    if (action) {
        action->autorelease();
    }
    return action;
}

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

} // namespace tessel::action_create
