// A dynamic value written as an object ('velocity dyn_random' with 'min' and 'max' inside): a new
// value of the kind the object's name gives, left in the node's context for the enclosing translator.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDynamicAttribute;

class NBDynamicAttributeTranslator : public NBScriptTranslator {
public:
    ~NBDynamicAttributeTranslator() override;

    /// Makes the value (one reference, not autoreleased) and stores it in the node's context: the
    /// enclosing translator takes it from there and its component owns it. An unknown kind word gives
    /// a fixed 0; properties of another kind than the value's are skipped.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

    /// The value the last translate made (not owned), or null.
    NBDynamicAttribute* getDynamicAttribute() const { return _attribute; }

private:
    NBDynamicAttribute* _attribute = nullptr;
};

} // namespace tessel
