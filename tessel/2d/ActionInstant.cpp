/*
 * Gives each action here its whole effect in a single update. Run directly, step ignores the
 * elapsed time and calls update(1), after which isDone already reports true. A Sequence calls
 * update itself and bypasses step, so the effect has to live in update and ignore the fraction
 * passed in. The call actions route update through the virtual execute, which is how CallFuncN
 * swaps the call without a new update. The target is used unchecked, so startWithTarget must come
 * before the first update.
 */
#include "2d/ActionInstant.h"

#include <new>

#include "2d/ActionCreate.h"
#include "2d/Node.h"

namespace tessel {

namespace {
using action_create::autoreleased;
} // namespace

// --- ActionInstant ---------------------------------------------------------------------------------

ActionInstant* ActionInstant::clone() const {
    return nullptr;
}

ActionInstant* ActionInstant::reverse() const {
    return nullptr;
}

bool ActionInstant::isDone() const {
    return true;
}

void ActionInstant::step(float) {
    update(1.0f);
}

// --- Show / Hide -----------------------------------------------------------------------------------

Show* Show::create() {
    return autoreleased(new (std::nothrow) Show());
}

void Show::update(float) {
    _target->setVisible(true);
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

Show* Show::clone() const {
    return Show::create();
}

Hide* Hide::create() {
    return autoreleased(new (std::nothrow) Hide());
}

void Hide::update(float) {
    _target->setVisible(false);
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

Hide* Hide::clone() const {
    return Hide::create();
}

// --- RemoveSelf ------------------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new (std::nothrow) RemoveSelf(cleanup));
}

void RemoveSelf::update(float) {
    _target->removeFromParentAndCleanup(_cleanup);
}

RemoveSelf* RemoveSelf::reverse() const {
    // The action keeps no parent to put the node back under. Reversing a sequence that ends in a
    // removal therefore yields one that starts with it.
    return RemoveSelf::create(_cleanup);
}

RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(_cleanup);
}

// --- CallFunc --------------------------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& function) {
    CallFunc* action = autoreleased(new (std::nothrow) CallFunc());
    if (action) {
        action->_function = function;
    }
    return action;
}

void CallFunc::execute() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (_function) {
        _function();
    }
}

void CallFunc::update(float) {
    execute();
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

CallFunc* CallFunc::clone() const {
    return CallFunc::create(_function);
}

// --- CallFuncN -------------------------------------------------------------------------------------

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    CallFuncN* action = autoreleased(new (std::nothrow) CallFuncN());
    if (action) {
        action->_functionN = function;
    }
    return action;
}

void CallFuncN::execute() {
    if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::reverse() const {
    return clone();
}

// Without this override the inherited clone would copy _function, which CallFuncN leaves empty,
// and the copy would do nothing.
CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(_functionN);
}

} // namespace tessel
