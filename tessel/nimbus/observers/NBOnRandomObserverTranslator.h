// The script property of the "OnRandom" observer: "random_threshold" with one real.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnRandomObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnRandomObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
