#include "nimbus/NBDoExpireEventHandlerTranslator.h"

namespace tessel {

NBDoExpireEventHandlerTranslator::~NBDoExpireEventHandlerTranslator() = default;

} // namespace tessel
