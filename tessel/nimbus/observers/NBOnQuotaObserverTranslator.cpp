/*
 * Holds the translator's destructor and adds no translation code.
 */
#include "nimbus/observers/NBOnQuotaObserverTranslator.h"

namespace tessel {

NBOnQuotaObserverTranslator::~NBOnQuotaObserverTranslator() = default;

} // namespace tessel
