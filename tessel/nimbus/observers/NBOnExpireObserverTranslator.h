// The "OnExpire" observer has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnExpireObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnExpireObserverTranslator() override;
};

} // namespace tessel
