#include "nimbus/NBDoFreezeEventHandlerTranslator.h"

namespace tessel {

NBDoFreezeEventHandlerTranslator::~NBDoFreezeEventHandlerTranslator() = default;

} // namespace tessel
