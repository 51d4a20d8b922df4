/*
 * Builds a behaviour from one parsed script block and hands it to the enclosing technique as a
 * template. The manager creates it from the object's type word, and componentBlock supplies the
 * translator that reads the type's own properties. No callback for shared words is passed, so the
 * body is left to that translator.
 */
#include "nimbus/script/NBBehaviourTranslator.h"

#include "nimbus/core/NBBehaviour.h"
#include "nimbus/core/NBBehaviourManager.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBBehaviourTranslator::~NBBehaviourTranslator() = default;

void NBBehaviourTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    NBBehaviourManager* manager = NBBehaviourManager::Instance();
    NBScriptTranslator* typeTranslator = nullptr;
    NBObjectAbstractNode* object = componentBlock(node, *manager, typeTranslator);
    if (object == nullptr) {
        return;
    }
    const std::string& typeWord = object->name;
    NBBehaviour* behaviour = manager->createBehaviour(typeWord);
    _behaviour = behaviour;
    if (behaviour == nullptr) {
        return;
    }
    behaviour->setBehaviourType(typeWord);
    // Without a technique above (an alias), the behaviour joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        if (auto* technique = dynamic_cast<NBParticleSystem3D*>(object->parent->context)) {
            technique->addBehaviourTemplate(behaviour);
        }
    }
    // Set before the children are translated, so that code working on them can reach the behaviour
    // through this node.
    object->context = behaviour;
    translateComponentChildren(compiler, object, typeTranslator);
}

} // namespace tessel
