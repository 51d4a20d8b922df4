// The script properties of the "DoScale" event handler: "scale_fraction" (one real) and "scale_type"
// ("time_to_live" or "velocity", with or without the "st_" prefix).
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoScaleEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoScaleEventHandlerTranslator() override;
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
