// Receives key presses and releases (none are produced on this platform).
#pragma once

#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace tessel {

class EventListenerKeyboard : public EventListener {
public:
    static const ListenerID kListenerID; // "__ts_keyboard"

    /// A new autoreleased listener with no callbacks, or null.
    static EventListenerKeyboard* create();

    /// Available once either callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard();
    bool init();
};

} // namespace tessel
