/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/observers/NBOnEmissionObserverTranslator.h"

namespace tessel {

NBOnEmissionObserverTranslator::~NBOnEmissionObserverTranslator() = default;

} // namespace tessel
