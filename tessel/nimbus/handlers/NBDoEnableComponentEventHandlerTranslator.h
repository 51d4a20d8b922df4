// The script property of the "DoEnableComponent" event handler: "enable_component" with the kind word,
// the component's name and the flag.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoEnableComponentEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoEnableComponentEventHandlerTranslator() override;
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
