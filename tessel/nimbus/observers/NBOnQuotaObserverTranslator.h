// The "OnQuota" observer has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnQuotaObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnQuotaObserverTranslator() override;
};

} // namespace tessel
