/*
 * Gives every event its kind and supplies the out-of-line virtual destructor.
 */
#include "base/Event.h"

namespace tessel {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

} // namespace tessel
