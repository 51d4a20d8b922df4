// The script properties of the "DoPlacementParticle" event handler: "force_emitter", "number_of_particles"
// and one "inherit_..." flag per value a placed particle takes.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDoPlacementParticleEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBDoPlacementParticleEventHandlerTranslator() override;
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
