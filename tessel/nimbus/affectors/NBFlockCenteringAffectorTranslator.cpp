#include "nimbus/NBFlockCenteringAffectorTranslator.h"

namespace tessel {

NBFlockCenteringAffectorTranslator::~NBFlockCenteringAffectorTranslator() = default;

} // namespace tessel
