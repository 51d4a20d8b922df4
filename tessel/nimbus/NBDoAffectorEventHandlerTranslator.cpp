/*
 * Applies one script property to the event handler held in the parent node's context: a word
 * naming the affector, or the pre/post flag. Any other property, or a value that cannot be read,
 * gives false and leaves the handler unchanged.
 */
#include "nimbus/NBDoAffectorEventHandlerTranslator.h"

#include "nimbus/NBDoAffectorEventHandler.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

// Validation must stay on the left of the &&: its failure skips values.front(), which is undefined
// on an empty list.
bool readWord(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, std::string* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::STRING) &&
           NBScriptTranslator::getString(property.values.front().get(), outValue);
}

bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::BOOL) &&
           NBScriptTranslator::getBoolean(property.values.front().get(), outValue);
}

} // namespace

NBDoAffectorEventHandlerTranslator::~NBDoAffectorEventHandlerTranslator() = default;

bool NBDoAffectorEventHandlerTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                NBAbstractNode* node) {
    // The node type is tested here because the static_cast to a property node further down checks
    // nothing itself.
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* handler = dynamic_cast<NBDoAffectorEventHandler*>(node->parent->context);
    if (handler == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    if (property.name == NBScriptKeywordTable[NBScriptKeyword::ForceAffector]) {
        std::string name;
        if (!readWord(compiler, property, &name)) {
            return false;
        }
        handler->setAffectorName(name);
        return true;
    }
    bool flag = false;
    // The name is compared first, so the value of an unrelated property is never validated or read
    // as a flag.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::PrePost] ||
        !readBool(compiler, property, &flag)) {
        return false;
    }
    handler->setPrePost(flag);
    return true;
}

} // namespace tessel
