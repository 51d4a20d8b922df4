// An "observer" object of a particle script: the observer of its type word, named and added to the
// technique above, with the properties every observer shares; the rest goes to the type's translator,
// and its "handler" sections become its event handlers, in script order.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBObserver;

class NBObserverTranslator : public NBScriptTranslator {
public:
    ~NBObserverTranslator() override;

    /// A type word without a type makes nothing and reads nothing of the body. Values that do not read
    /// leave the observer's defaults.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

private:
    NBObserver* _observer = nullptr;
};

} // namespace tessel
