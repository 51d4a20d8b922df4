// The keyboard-input dispatcher: knows every input delegate, remembers which one owns the keyboard, hands
// it the typed text and delete keys, and tells every delegate when the keyboard shows and hides. The GL
// view's surface feeds it.
#pragma once

#include <cstddef>
#include <list>

#include "base/IMEDelegate.h"

namespace tessel {

/// Process-wide, made on first use, destroyed at exit. Main thread only.
class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();

    /// Registers a delegate at the front of the list; null and known delegates are ignored.
    void addDelegate(IMEDelegate* delegate);
    /// Unregisters; a keyboard owner loses the keyboard (without didDetachWithIME). Unknown ones ignored.
    void removeDelegate(IMEDelegate* delegate);

    /// Makes a registered delegate the keyboard owner when it can attach and the current owner (even the
    /// same delegate) can detach; the old owner's didDetachWithIME, then the new one's didAttachWithIME.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    /// Clears the ownership when the delegate owns the keyboard and can detach.
    bool detachDelegateWithIME(IMEDelegate* delegate);

    /// UTF-8 text to the keyboard owner; nothing for null or empty text or without an owner.
    void dispatchInsertText(const char* text, size_t byteLength);
    /// One delete-backward key to the keyboard owner, if any.
    void dispatchDeleteBackward();

    /// The notice to every registered delegate, newest first, owner or not.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    /// Whether the delegate is registered.
    bool hasDelegate(IMEDelegate* delegate) const;
    /// The delegate that owns the keyboard, or null.
    IMEDelegate* getKeyboardOwner() const { return _keyboardOwner; }

private:
    IMEDispatcher() = default;

    template <class F> void forEachDelegate(F notify);

    // Newest first; not owned.
    std::list<IMEDelegate*> _delegates;
    IMEDelegate* _keyboardOwner = nullptr;
};

} // namespace tessel
