// The script properties of the "OnTime" observer: "on_time" with a compare word and seconds, and
// "since_start_system".
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnTimeObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnTimeObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
