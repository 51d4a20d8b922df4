/*
 * Builds a custom event whose name decides which listeners receive it.
 */
#include "base/EventCustom.h"

namespace tessel {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::Custom), _eventName(eventName) {}

} // namespace tessel
