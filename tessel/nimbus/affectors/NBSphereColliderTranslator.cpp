/*
 * Feeds script properties to the sphere collider found in the context of the enclosing section.
 * Radius and inner collision are read here, and the rest is left to the translator shared by
 * colliders.
 */
#include "nimbus/affectors/NBSphereColliderTranslator.h"

#include "nimbus/affectors/NBBaseColliderTranslator.h"
#include "nimbus/affectors/NBSphereCollider.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBSphereColliderTranslator::~NBSphereColliderTranslator() = default;

bool NBSphereColliderTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* collider = dynamic_cast<NBSphereCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    // The radius is stored unscaled. The affector's scale enters only when the collider asks for
    // its scaled radius, so a later change of scale still counts.
    if (name == NBScriptKeywordTable[NBScriptKeyword::Radius] ||
        name == NBScriptKeywordTable[NBScriptKeyword::SphereColliderRadius]) {
        float radius = 0.0f;
        if (!nbscript::readFloat(compiler, *property, &radius)) {
            return false;
        }
        collider->setRadius(radius);
        return true;
    }
    // The flag flips the forbidden side from the inside of the sphere to the outside.
    if (name == NBScriptKeywordTable[NBScriptKeyword::InnerCollision]) {
        bool inner = false;
        if (!nbscript::readBool(compiler, *property, &inner)) {
            return false;
        }
        collider->setInnerCollision(inner);
        return true;
    }
    // Reached only by words not matched above: a radius or flag that fails to read has already
    // returned false.
    NBBaseColliderTranslator colliderTranslator;
    return colliderTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
