// The script property of the "OnEventFlag" observer: "event_flag" with one unsigned number.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnEventFlagObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnEventFlagObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
