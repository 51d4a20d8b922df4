#include "nimbus/NBPointEmitterTranslator.h"

namespace tessel {

NBPointEmitterTranslator::~NBPointEmitterTranslator() = default;

} // namespace tessel
