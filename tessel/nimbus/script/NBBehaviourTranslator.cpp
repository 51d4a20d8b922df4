#include "nimbus/script/NBBehaviourTranslator.h"

#include "nimbus/NBBehaviour.h"
#include "nimbus/NBBehaviourManager.h"
#include "nimbus/NBParticleSystem3D.h"

namespace tessel {

NBBehaviourTranslator::~NBBehaviourTranslator() = default;

void NBBehaviourTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    const std::string& typeWord = object->name;
    if (typeWord.empty()) {
        return;
    }
    NBBehaviourManager* manager = NBBehaviourManager::Instance();
    NBScriptTranslator* typeTranslator = manager->getTranslator(typeWord);
    if (typeTranslator == nullptr) {
        return;
    }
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
    object->context = behaviour;
    translateComponentChildren(compiler, object, typeTranslator);
}

} // namespace tessel
