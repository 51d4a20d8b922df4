/*
 * Defines only the destructor; property handling is inherited from NBScriptTranslator.
 */
#include "nimbus/affectors/NBFlockCenteringAffectorTranslator.h"

namespace tessel {

NBFlockCenteringAffectorTranslator::~NBFlockCenteringAffectorTranslator() = default;

} // namespace tessel
