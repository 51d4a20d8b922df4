// The "DoStopSystem" event handler has no properties of its own: every one is declined.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoStopSystemEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoStopSystemEventHandlerTranslator() override;
};

} // namespace tessel
