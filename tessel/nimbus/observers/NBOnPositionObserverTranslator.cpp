/*
 * Maps a position property to an axis index and applies its compare word and number to the
 * position observer in the parent node's context. The mode is written first, and the threshold
 * follows only if the number was read.
 */
#include "nimbus/observers/NBOnPositionObserverTranslator.h"

#include "nimbus/observers/NBCompareProperty.h"
#include "nimbus/observers/NBOnPositionObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnPositionObserverTranslator::~NBOnPositionObserverTranslator() = default;

bool NBOnPositionObserverTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                            NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnPositionObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    int axis = -1;
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::PositionX]) {
        axis = 0;
    } else if (property.name == NBScriptKeywordTable[NBScriptKeyword::PositionY]) {
        axis = 1;
    } else if (property.name == NBScriptKeywordTable[NBScriptKeyword::PositionZ]) {
        axis = 2;
    } else {
        // Leaving here keeps axis at 0 to 2 from now on, which getAxisCompare needs because it
        // indexes without a range check.
        return false;
    }
    // Starts from the axis' current mode, so writing it back is harmless when no compare word was
    // recognised.
    NBComparison mode = observer->getAxisCompare(axis);
    float threshold = 0.0f;
    const bool read = NBCompareProperty::readReal(compiler, property, &mode, &threshold);
    // The mode word applies alone too, but only a threshold switches the axis on.
    observer->setAxisCompare(axis, mode);
    // An axis that already had a threshold keeps it and stays on, now tested with the mode just
    // stored.
    if (!read) {
        return false;
    }
    observer->setAxisThreshold(axis, mode, threshold);
    return true;
}

} // namespace tessel
