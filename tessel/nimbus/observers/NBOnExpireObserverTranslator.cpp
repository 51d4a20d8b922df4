/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/observers/NBOnExpireObserverTranslator.h"

namespace tessel {

NBOnExpireObserverTranslator::~NBOnExpireObserverTranslator() = default;

} // namespace tessel
