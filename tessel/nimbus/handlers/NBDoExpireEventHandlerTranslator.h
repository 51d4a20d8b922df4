// The "DoExpire" event handler has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoExpireEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoExpireEventHandlerTranslator() override;
};

} // namespace tessel
