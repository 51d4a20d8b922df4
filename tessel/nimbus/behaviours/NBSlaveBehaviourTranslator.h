// The "Slave" behaviour has no properties of its own: every one is declined, and child sections are
// translated on their own.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBSlaveBehaviourTranslator : public NBScriptTranslator {
public:
    ~NBSlaveBehaviourTranslator() override;
};

} // namespace tessel
