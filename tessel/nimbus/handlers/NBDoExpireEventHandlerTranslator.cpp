/*
 * Adds only a destructor; property handling is inherited from NBScriptTranslator unchanged.
 */
#include "nimbus/handlers/NBDoExpireEventHandlerTranslator.h"

namespace tessel {

NBDoExpireEventHandlerTranslator::~NBDoExpireEventHandlerTranslator() = default;

} // namespace tessel
