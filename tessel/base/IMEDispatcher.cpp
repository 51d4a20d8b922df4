/*
 * Keeps the list of live delegates and the single keyboard owner. Text and delete keys go to the
 * owner alone, while keyboard notices go to the whole list. Ownership changes through attach,
 * detach or removal, and an owner is always a registered delegate.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <vector>

namespace tessel {

IMEDispatcher* IMEDispatcher::getInstance() {
    // A static delegate's constructor calls this, so the dispatcher is finished first and
    // therefore destroyed after that delegate.
    static IMEDispatcher s_instance;
    return &s_instance;
}

bool IMEDispatcher::hasDelegate(IMEDelegate* delegate) const {
    return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || hasDelegate(delegate)) {
        return;
    }
    _delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate || !hasDelegate(delegate)) {
        return;
    }
    // Cleared without a callback: the delegate's destructor calls this, when its derived part is
    // already gone.
    if (_keyboardOwner == delegate) {
        _keyboardOwner = nullptr;
    }
    _delegates.remove(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !hasDelegate(delegate)) {
        return false;
    }
    if (_keyboardOwner) {
        // Both are asked before anything changes, so a refusal leaves the current owner in place.
        // An owner attaching again takes this path too and gets didDetachWithIME, then
        // didAttachWithIME.
        if (!_keyboardOwner->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        IMEDelegate* previous = _keyboardOwner;
        // Cleared before the callback, so the old owner sees no keyboard owner while it is told.
        _keyboardOwner = nullptr;
        previous->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _keyboardOwner = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || delegate != _keyboardOwner || !delegate->canDetachWithIME()) {
        return false;
    }
    _keyboardOwner = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t byteLength) {
    if (!text || byteLength == 0 || !_keyboardOwner) {
        return;
    }
    _keyboardOwner->insertText(text, byteLength);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_keyboardOwner) {
        _keyboardOwner->deleteBackward();
    }
}

template <class F> void IMEDispatcher::forEachDelegate(F notify) {
    // A delegate may register or destroy others from its notice: walk a copy and skip the ones gone.
    const std::vector<IMEDelegate*> snapshot(_delegates.begin(), _delegates.end());
    for (IMEDelegate* delegate : snapshot) {
        // Compares the pointer without dereferencing it, so a destroyed delegate is skipped.
        // Delegates added during the walk miss this notice.
        if (hasDelegate(delegate)) {
            notify(delegate);
        }
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // All delegates share one info object, so a change made by one is seen by the next.
    forEachDelegate([&info](IMEDelegate* delegate) { delegate->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* delegate) { delegate->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* delegate) { delegate->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    forEachDelegate([&info](IMEDelegate* delegate) { delegate->keyboardDidHide(info); });
}

} // namespace tessel
