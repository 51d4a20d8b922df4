#include "nimbus/NBDoStopSystemEventHandlerTranslator.h"

namespace tessel {

NBDoStopSystemEventHandlerTranslator::~NBDoStopSystemEventHandlerTranslator() = default;

} // namespace tessel
