/*
 * Adds only a destructor; property handling is inherited from NBScriptTranslator unchanged.
 */
#include "nimbus/handlers/NBDoFreezeEventHandlerTranslator.h"

namespace tessel {

NBDoFreezeEventHandlerTranslator::~NBDoFreezeEventHandlerTranslator() = default;

} // namespace tessel
