/*
 * Sets the adjustment and the collision response of the collider that the enclosing section holds
 * as its context. Both properties are handled in one method: the name selects the reader, a number
 * for the adjustment and a word for the response, and the collider is changed only after the value
 * has been read and recognised.
 */
#include "nimbus/affectors/NBInterParticleColliderTranslator.h"

#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBInterParticleColliderTranslator::~NBInterParticleColliderTranslator() = default;

bool NBInterParticleColliderTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                               NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // Null for a missing context as well as for one of another type; either way the property is
    // left unhandled.
    auto* collider = dynamic_cast<NBParticle3DInterParticleCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    if (is(property->name, Keyword::Adjustment, Keyword::IpAdjustment)) {
        float adjustment = 0.0f;
        if (!nbscript::readFloat(compiler, *property, &adjustment)) {
            return false;
        }
        // The number goes to the collider as read, with no range check at this point.
        collider->setAdjustment(adjustment);
        return true;
    }
    // The adjustment has already returned, so past this test the property can only be the
    // collision response.
    if (!is(property->name, Keyword::CollisionResponse, Keyword::IpCollisionResponse)) {
        return false;
    }
    std::string word;
    if (!nbscript::readString(compiler, *property, &word)) {
        return false;
    }
    using Response = NBParticle3DInterParticleCollider::CollisionResponse;
    if (word == NBScriptKeywordTable[Keyword::AverageVelocity]) {
        collider->setInterParticleCollisionResponse(Response::AverageVelocity);
    } else if (word == NBScriptKeywordTable[Keyword::AngleBasedVelocity]) {
        collider->setInterParticleCollisionResponse(Response::AngleBasedVelocity);
    } else {
        // An unknown word changes nothing: the collider keeps the response it had and the caller
        // gets false.
        return false;
    }
    return true;
}

} // namespace tessel
