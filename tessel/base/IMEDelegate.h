// The receiving end of keyboard text input: an object that takes typed text and delete keys while it owns
// the keyboard, and hears when the keyboard shows and hides. The dispatcher is in base/IMEDispatcher.h.
#pragma once

#include <cstddef>
#include <string>

#include "math/Rect.h"

namespace tessel {

/// A keyboard animation as the delegates see it: the keyboard's rectangle before and after it, in design
/// points with y measured from the bottom of the screen, and how long it takes.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float durationSeconds = 0.0f;
};

/// Registers itself with the dispatcher for its whole life. Main thread only.
class IMEDelegate {
public:
    /// Unregisters; a keyboard owner gives the keyboard up without didDetachWithIME.
    virtual ~IMEDelegate();

    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    /// Asks the dispatcher for the keyboard; true when this delegate owns it afterwards.
    virtual bool attachWithIME();
    /// Gives the keyboard back; true when it did.
    virtual bool detachWithIME();

    /// Whether the delegate takes the keyboard / lets it go when asked; both false here.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    /// Typed text as UTF-8 bytes; `byteLength` counts bytes, not characters, and is above 0.
    virtual void insertText(const char* text, size_t byteLength) {
        (void)text;
        (void)byteLength;
    }
    virtual void deleteBackward() {}
    /// The text the delegate holds; empty here.
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }

protected:
    IMEDelegate();
};

} // namespace tessel
