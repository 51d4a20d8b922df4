// The "DoFreeze" event handler has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoFreezeEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoFreezeEventHandlerTranslator() override;
};

} // namespace tessel
