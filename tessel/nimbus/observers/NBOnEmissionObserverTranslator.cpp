#include "nimbus/NBOnEmissionObserverTranslator.h"

namespace tessel {

NBOnEmissionObserverTranslator::~NBOnEmissionObserverTranslator() = default;

} // namespace tessel
