/*
 * Reads a compare word and a number from one script property and sets both on the observer in the
 * parent node's context. Other properties, and nodes whose context is a different type, are
 * declined.
 */
#include "nimbus/observers/NBOnVelocityObserverTranslator.h"

#include "nimbus/observers/NBCompareProperty.h"
#include "nimbus/observers/NBOnVelocityObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnVelocityObserverTranslator::~NBOnVelocityObserverTranslator() = default;

bool NBOnVelocityObserverTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                            NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnVelocityObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::VelocityThreshold]) {
        return false;
    }
    // The observer's present mode is the starting value, so it survives if readReal does not
    // change it.
    NBComparison mode = observer->getCompare();
    float threshold = 0.0f;
    const bool read = NBCompareProperty::readReal(compiler, property, &mode, &threshold);
    // The mode is written back even when reading fails; the threshold is written on success alone.
    observer->setCompare(mode);
    if (!read) {
        return false;
    }
    observer->setThreshold(threshold);
    return true;
}

} // namespace tessel
