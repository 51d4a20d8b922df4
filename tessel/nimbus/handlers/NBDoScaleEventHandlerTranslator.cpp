/*
 * Turns one script property node into a setting on the scale handler that the parent node carries
 * as its context. The fraction is tried first, then the type; the handler is changed only after
 * name, value kind and value are accepted, so a false return leaves it as it was.
 */
#include "nimbus/handlers/NBDoScaleEventHandlerTranslator.h"

#include "nimbus/handlers/NBDoScaleEventHandler.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBDoScaleEventHandlerTranslator::~NBDoScaleEventHandlerTranslator() = default;

bool NBDoScaleEventHandlerTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                             NBAbstractNode* node) {
    // The type test must come before the static_cast below, and the parent test before its context
    // is read.
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* handler = dynamic_cast<NBDoScaleEventHandler*>(node->parent->context);
    if (handler == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::ScaleFraction]) {
        float fraction = 0.0f;
        // The || order matters: front() is reached only once the validation has passed.
        if (!passValidateProperty(compiler, &property, property.name, NBScriptValueKind::REAL) ||
            !getFloat(property.values.front().get(), &fraction)) {
            return false;
        }
        handler->setScaleFraction(fraction);
        return true;
    }
    std::string word;
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::ScaleType] ||
        !passValidateProperty(compiler, &property, property.name, NBScriptValueKind::STRING) ||
        !getString(property.values.front().get(), &word)) {
        return false;
    }
    using ScaleType = NBDoScaleEventHandler::ScaleType;
    // Each type has two accepted spellings; an unknown word is declined and the earlier type
    // stays.
    if (word == NBScriptKeywordTable[NBScriptKeyword::TimeToLive] ||
        word == NBScriptKeywordTable[NBScriptKeyword::StTimeToLive]) {
        handler->setScaleType(ScaleType::TimeToLive);
    } else if (word == NBScriptKeywordTable[NBScriptKeyword::Velocity] ||
               word == NBScriptKeywordTable[NBScriptKeyword::StVelocity]) {
        handler->setScaleType(ScaleType::Velocity);
    } else {
        return false;
    }
    return true;
}

} // namespace tessel
