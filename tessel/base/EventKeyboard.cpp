/*
 * Tags the base event as Keyboard and stores key and state.
 */
#include "base/EventKeyboard.h"

namespace tessel {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::Keyboard), _keyCode(keyCode), _isPressed(isPressed) {}

} // namespace tessel
