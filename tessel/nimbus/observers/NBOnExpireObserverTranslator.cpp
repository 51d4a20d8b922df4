#include "nimbus/NBOnExpireObserverTranslator.h"

namespace tessel {

NBOnExpireObserverTranslator::~NBOnExpireObserverTranslator() = default;

} // namespace tessel
