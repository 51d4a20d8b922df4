// A key press or release. This platform produces none; the shape is fixed by the keyboard listener.
#pragma once

#include "base/Event.h"

namespace tessel {

class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        None = 0,
        Back,
        Menu,
        Escape,
        Enter,
        Tab,
        Space,
        Backspace,
        LeftArrow,
        RightArrow,
        UpArrow,
        DownArrow,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace tessel
