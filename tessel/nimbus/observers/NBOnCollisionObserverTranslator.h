// The "OnCollision" observer has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnCollisionObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnCollisionObserverTranslator() override;
};

} // namespace tessel
