// The script properties of the "Slave" emitter: the names of its master technique and master emitter.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBSlaveEmitterTranslator : public NBScriptTranslator {
public:
    ~NBSlaveEmitterTranslator() override;

    /// Applies "master_technique_name" or "master_emitter_name" (one word) to the emitter of the
    /// enclosing section; false for other words and values that do not read.
    bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) override;
};

} // namespace tessel
