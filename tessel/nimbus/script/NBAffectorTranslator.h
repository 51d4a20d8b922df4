// An "affector" object of a particle script: the affector of its type word, named and added to the
// technique above, with the properties every affector shares; the rest goes to the type's translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBAffector;

class NBAffectorTranslator : public NBScriptTranslator {
public:
    ~NBAffectorTranslator() override;

    /// A type word without a type (an unknown word, "Dummy01", none) makes nothing and reads nothing of
    /// the body. Values that do not read leave the affector's defaults.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    /// The affector of the last translate; the technique retains it.
    NBAffector* _affector = nullptr;
};

} // namespace tessel
