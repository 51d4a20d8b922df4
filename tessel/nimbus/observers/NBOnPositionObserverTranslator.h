// The script properties of the "OnPosition" observer: "position_x", "position_y" and "position_z", each
// with a compare word and a number.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBOnPositionObserverTranslator : public NBScriptTranslator {
public:
    ~NBOnPositionObserverTranslator() override;

    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
