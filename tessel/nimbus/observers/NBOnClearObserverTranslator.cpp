#include "nimbus/NBOnClearObserverTranslator.h"

namespace tessel {

NBOnClearObserverTranslator::~NBOnClearObserverTranslator() = default;

} // namespace tessel
