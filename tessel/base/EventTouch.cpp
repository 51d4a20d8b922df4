/*
 * Tags the event as Touch and reserves room for 15 pointers.
 */
#include "base/EventTouch.h"

namespace tessel {

EventTouch::EventTouch() : Event(Type::Touch) {
    _touches.reserve(kMaxTouches);
}

} // namespace tessel
