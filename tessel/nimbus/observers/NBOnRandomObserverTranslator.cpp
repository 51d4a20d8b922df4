/*
 * Takes a script property and writes its number to the observer that the parent node carries as
 * its context. A false result means the property was not taken, and the observer then keeps its
 * threshold.
 */
#include "nimbus/observers/NBOnRandomObserverTranslator.h"

#include "nimbus/observers/NBOnRandomObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnRandomObserverTranslator::~NBOnRandomObserverTranslator() = default;

bool NBOnRandomObserverTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnRandomObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    float threshold = 0.0f;
    // The name is compared first, so another property is declined without being validated.
    // Validation precedes front(), which must not be called on an empty list.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::RandomThreshold] ||
        !passValidateProperty(compiler, &property, property.name, NBScriptValueKind::REAL) ||
        !getFloat(property.values.front().get(), &threshold)) {
        return false;
    }
    observer->setThreshold(threshold);
    return true;
}

} // namespace tessel
