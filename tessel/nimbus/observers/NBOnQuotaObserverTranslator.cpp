#include "nimbus/NBOnQuotaObserverTranslator.h"

namespace tessel {

NBOnQuotaObserverTranslator::~NBOnQuotaObserverTranslator() = default;

} // namespace tessel
