// The script property of the "OnVelocity" observer: "velocity_threshold" with a compare word and a number.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnVelocityObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnVelocityObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
