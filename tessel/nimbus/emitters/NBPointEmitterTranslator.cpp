/*
 * Defines just the destructor; property handling stays with the translator base.
 */
#include "nimbus/emitters/NBPointEmitterTranslator.h"

namespace tessel {

NBPointEmitterTranslator::~NBPointEmitterTranslator() = default;

} // namespace tessel
