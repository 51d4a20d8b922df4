// A "handler" object inside an observer: the event handler of its type word, named and added to the
// observer above; its properties go to the type's translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBEventHandler;

class NBEventHandlerTranslator : public NBScriptTranslator {
public:
    ~NBEventHandlerTranslator() override;

    /// A type word without a type makes nothing and reads nothing of the body.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    NBEventHandler* _handler = nullptr;
};

} // namespace tessel
