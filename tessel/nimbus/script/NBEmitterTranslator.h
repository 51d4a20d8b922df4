// An "emitter" object of a particle script: the emitter of its type word, named and added to the
// technique above, with the properties every emitter shares; the rest goes to the type's translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBEmitter;

class NBEmitterTranslator : public NBScriptTranslator {
public:
    ~NBEmitterTranslator() override;

    /// A type word without a type (an unknown word, "Vertex", none) makes nothing and reads nothing of
    /// the body. Values that do not read leave the emitter's defaults.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    NBEmitter* _emitter = nullptr;
};

} // namespace tessel
