// The script property of the "OnCount" observer: "count_threshold" with a compare word and a number.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnCountObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnCountObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
