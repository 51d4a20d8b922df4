#include "nimbus/NBSlaveBehaviourTranslator.h"

namespace tessel {

NBSlaveBehaviourTranslator::~NBSlaveBehaviourTranslator() = default;

} // namespace tessel
