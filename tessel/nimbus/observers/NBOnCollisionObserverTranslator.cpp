#include "nimbus/NBOnCollisionObserverTranslator.h"

namespace tessel {

NBOnCollisionObserverTranslator::~NBOnCollisionObserverTranslator() = default;

} // namespace tessel
