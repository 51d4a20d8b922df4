// The "OnClear" observer has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnClearObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnClearObserverTranslator() override;
};

} // namespace tessel
