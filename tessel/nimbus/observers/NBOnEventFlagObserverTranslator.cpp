/*
 * Reads an unsigned number from a property node and stores it as the mask of the event flag
 * observer in the parent node's context. A declined property leaves the earlier mask in place.
 */
#include "nimbus/observers/NBOnEventFlagObserverTranslator.h"

#include "nimbus/observers/NBOnEventFlagObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnEventFlagObserverTranslator::~NBOnEventFlagObserverTranslator() = default;

bool NBOnEventFlagObserverTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                             NBAbstractNode* node) {
    // The type must be known before the static_cast below, and the parent before its context is
    // read.
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnEventFlagObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    unsigned int flag = 0;
    // Evaluated left to right, so the value is fetched only after the name and the value kind are
    // accepted.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::EventFlag] ||
        !passValidateProperty(compiler, &property, property.name, NBScriptValueKind::UINT) ||
        !getUInt(property.values.front().get(), &flag)) {
        return false;
    }
    observer->setEventFlag(flag);
    return true;
}

} // namespace tessel
