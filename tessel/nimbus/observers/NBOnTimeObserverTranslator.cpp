/*
 * Maps two script properties onto the observer found in the parent node's context: a comparison
 * with its time, and a flag that picks which time is compared.
 */
#include "nimbus/observers/NBOnTimeObserverTranslator.h"

#include "nimbus/observers/NBCompareProperty.h"
#include "nimbus/observers/NBOnTimeObserver.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBOnTimeObserverTranslator::~NBOnTimeObserverTranslator() = default;

bool NBOnTimeObserverTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* observer = dynamic_cast<NBOnTimeObserver*>(node->parent->context);
    if (observer == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::OnTime]) {
        // Starting from the observer's present mode means that it is kept when readReal leaves the
        // variable alone.
        NBComparison mode = observer->getCompare();
        float threshold = 0.0f;
        const bool read = NBCompareProperty::readReal(compiler, property, &mode, &threshold);
        // The mode is stored before the result is checked, so it follows whatever readReal left
        // there, while the threshold changes on success alone.
        observer->setCompare(mode);
        if (!read) {
            return false;
        }
        observer->setThreshold(threshold);
        return true;
    }
    bool flag = false;
    // Validation runs once the name has matched, and before front() needs a value to be there.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::SinceStartSystem] ||
        !passValidateProperty(compiler, &property, property.name, NBScriptValueKind::BOOL) ||
        !getBoolean(property.values.front().get(), &flag)) {
        return false;
    }
    observer->setSinceStartSystem(flag);
    return true;
}

} // namespace tessel
