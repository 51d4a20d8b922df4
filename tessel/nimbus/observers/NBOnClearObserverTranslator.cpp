/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/observers/NBOnClearObserverTranslator.h"

namespace tessel {

NBOnClearObserverTranslator::~NBOnClearObserverTranslator() = default;

} // namespace tessel
