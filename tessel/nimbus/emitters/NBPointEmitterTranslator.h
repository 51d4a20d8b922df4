// The "Point" emitter has no properties of its own: every property it takes is a common one.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBPointEmitterTranslator : public NBScriptTranslator {
public:
    ~NBPointEmitterTranslator() override;
};

} // namespace tessel
