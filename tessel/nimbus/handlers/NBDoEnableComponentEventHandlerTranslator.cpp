/*
 * Reads one property of three values, in the order kind, name and flag, into the handler that the
 * parent node holds as its context. The kind word is matched against a small table and becomes a
 * ComponentType. The handler is written in steps, so a false result can still leave some of it
 * changed.
 */
#include "nimbus/handlers/NBDoEnableComponentEventHandlerTranslator.h"

#include "nimbus/handlers/NBDoEnableComponentEventHandler.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBDoEnableComponentEventHandlerTranslator::~NBDoEnableComponentEventHandlerTranslator() = default;

bool NBDoEnableComponentEventHandlerTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                       NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* handler = dynamic_cast<NBDoEnableComponentEventHandler*>(node->parent->context);
    if (handler == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    // The limits 3 and 3 ask for exactly three values, which the indexing of values[0] to
    // values[2] below relies on.
    if (property.name != NBScriptKeywordTable[NBScriptKeyword::EnableComponent] ||
        !passValidatePropertyCountRange(compiler, &property, property.name, 3, 3)) {
        return false;
    }
    std::string kind;
    std::string name;
    // Both strings are read before the handler is touched, so a failure here leaves it unchanged.
    if (!getString(property.values[0].get(), &kind) || !getString(property.values[1].get(), &name)) {
        return false;
    }
    using ComponentType = NBDoEnableComponentEventHandler::ComponentType;
    struct KindWord {
        NBScriptKeyword word;
        ComponentType type;
    };
    static constexpr KindWord kKinds[] = {
        {NBScriptKeyword::EmitterComponent, ComponentType::Emitter},
        {NBScriptKeyword::AffectorComponent, ComponentType::Affector},
        {NBScriptKeyword::ObserverComponent, ComponentType::Observer},
        {NBScriptKeyword::TechniqueComponent, ComponentType::Technique},
    };
    // A kind word outside the table leaves the handler's type as it was, Emitter by default, and
    // the name and flag are still processed.
    for (const KindWord& entry : kKinds) {
        if (kind == NBScriptKeywordTable[entry.word]) {
            handler->setComponentType(entry.type);
            break;
        }
    }
    // Kind and name apply before the flag is read, as scripts were written against.
    handler->setComponentName(name);
    bool enabled = false;
    // When the flag does not read, the handler keeps its earlier enabled value along with the new
    // name.
    if (!getBoolean(property.values[2].get(), &enabled)) {
        return false;
    }
    handler->setComponentEnabled(enabled);
    return true;
}

} // namespace tessel
