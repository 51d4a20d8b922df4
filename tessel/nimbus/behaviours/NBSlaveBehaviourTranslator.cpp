/*
 * Defines only the destructor; all translating is inherited from NBScriptTranslator.
 */
#include "nimbus/behaviours/NBSlaveBehaviourTranslator.h"

namespace tessel {

NBSlaveBehaviourTranslator::~NBSlaveBehaviourTranslator() = default;

} // namespace tessel
