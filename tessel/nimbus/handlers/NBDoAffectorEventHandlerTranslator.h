// The script properties of the "DoAffector" event handler: "force_affector" (the affector's name) and
// "pre_post".
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoAffectorEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoAffectorEventHandlerTranslator() override;
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
