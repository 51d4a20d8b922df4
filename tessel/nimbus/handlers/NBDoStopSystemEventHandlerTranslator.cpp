/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/handlers/NBDoStopSystemEventHandlerTranslator.h"

namespace tessel {

NBDoStopSystemEventHandlerTranslator::~NBDoStopSystemEventHandlerTranslator() = default;

} // namespace tessel
