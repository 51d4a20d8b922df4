/*
 * Applies the threshold property to the count observer in the parent node's context. Mode and
 * threshold are stored in separate steps, because the mode can change even if the number fails to
 * read.
 */
#include "nimbus/observers/NBOnCountObserverTranslator.h"

#include "nimbus/observers/NBCompareProperty.h"
#include "nimbus/observers/NBOnCountObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnCountObserverTranslator::~NBOnCountObserverTranslator() = default;

bool NBOnCountObserverTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnCountObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::CountThreshold]) {
        return false;
    }
    // Starts from the current mode, so storing it back changes nothing when no compare word was
    // recognised.
    NBComparison mode = observer->getCompare();
    unsigned int threshold = 0;
    const bool read = NBCompareProperty::readUInt(compiler, property, &mode, &threshold);
    // Stored before the result is checked: "greater_than" with an unreadable number changes the
    // mode, keeps the old threshold and returns false.
    observer->setCompare(mode);
    if (!read) {
        return false;
    }
    observer->setCountThreshold(threshold);
    return true;
}

} // namespace tessel
