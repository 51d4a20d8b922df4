// The "OnEmission" observer has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnEmissionObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnEmissionObserverTranslator() override;
};

} // namespace tessel
