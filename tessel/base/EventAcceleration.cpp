/*
 * Builds an acceleration event that holds its own sample copy.
 */
#include "base/EventAcceleration.h"

namespace tessel {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::Acceleration), _acc(acc) {}

} // namespace tessel
