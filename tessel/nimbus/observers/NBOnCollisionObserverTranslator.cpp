/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/observers/NBOnCollisionObserverTranslator.h"

namespace tessel {

NBOnCollisionObserverTranslator::~NBOnCollisionObserverTranslator() = default;

} // namespace tessel
