/*
 * Turns script properties into settings of the plane collider found in the parent node's context.
 * The normal is handled here under either of two keywords, and other words go on to the base
 * collider's translator.
 */
#include "nimbus/affectors/NBPlaneColliderTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBBaseColliderTranslator.h"
#include "nimbus/affectors/NBPlaneCollider.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBPlaneColliderTranslator::~NBPlaneColliderTranslator() = default;

bool NBPlaneColliderTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* collider = dynamic_cast<NBPlaneCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    if (property->name == NBScriptKeywordTable[NBScriptKeyword::Normal] ||
        property->name == NBScriptKeywordTable[NBScriptKeyword::PlaneColliderNormal]) {
        Vec3 normal;
        // The collider is touched after a successful read, so a bad value leaves its normal and
        // plane as they were.
        if (!nbscript::readVector3(compiler, *property, &normal)) {
            return false;
        }
        collider->setNormal(normal);
        return true;
    }
    // The same node is passed on, and the base translator's answer becomes this one's.
    NBBaseColliderTranslator colliderTranslator;
    return colliderTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
