// A "behaviour" object of a technique: the behaviour of its type word, added to the technique above as
// a template that every particle gets a clone of; its properties go to the type's translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBBehaviour;

class NBBehaviourTranslator : public NBScriptTranslator {
public:
    ~NBBehaviourTranslator() override;

    /// A type word without a type makes nothing and reads nothing of the body. The behaviour takes no
    /// name from the section.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    NBBehaviour* _behaviour = nullptr;
};

} // namespace tessel
