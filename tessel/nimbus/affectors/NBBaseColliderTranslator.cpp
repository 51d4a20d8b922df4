/*
 * Applies one script property at a time to the collider that the enclosing section is building.
 * The property's parent node carries that collider as its context, and the property's name decides
 * whether a number or a word is read. True means the setting was made. A foreign name, an
 * unreadable value or an unknown word gives false and leaves the collider as it was.
 */
#include "nimbus/affectors/NBBaseColliderTranslator.h"

#include "nimbus/affectors/NBBaseCollider.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBBaseColliderTranslator::~NBBaseColliderTranslator() = default;

bool NBBaseColliderTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // The context may belong to another kind of section, so the cast decides whether this property
    // applies at all.
    auto* collider = dynamic_cast<NBBaseCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    // Either of two keywords names the setting; the flag is kept because friction and bounce share
    // the reading code below.
    const bool isFriction = is(name, Keyword::Friction, Keyword::CollisionFriction);
    if (isFriction || is(name, Keyword::Bouncyness, Keyword::CollisionBouncyness)) {
        float value = 0.0f;
        if (!nbscript::readFloat(compiler, *property, &value)) {
            return false;
        }
        if (isFriction) {
            collider->setFriction(value);
        } else {
            collider->setBouncyness(value);
        }
        return true;
    }
    const bool isIntersection = is(name, Keyword::Intersection, Keyword::CollisionIntersection);
    // Other names leave here before any value is read.
    if (!isIntersection && !is(name, Keyword::CollisionType)) {
        return false;
    }
    std::string word;
    if (!nbscript::readString(compiler, *property, &word)) {
        return false;
    }
    if (isIntersection) {
        if (is(word, Keyword::CollisionPoint)) {
            collider->setIntersectionType(NBBaseCollider::IntersectionType::Point);
        } else if (is(word, Keyword::Box)) {
            // With Box, a collider measures the particle by its own width, height and depth
            // instead of its centre alone.
            collider->setIntersectionType(NBBaseCollider::IntersectionType::Box);
        } else {
            return false;
        }
        return true;
    }
    // "none" is not a script word: a collider made from a script always responds.
    if (is(word, Keyword::Bounce)) {
        collider->setCollisionType(NBBaseCollider::CollisionType::Bounce);
    } else if (is(word, Keyword::Flow)) {
        collider->setCollisionType(NBBaseCollider::CollisionType::Flow);
    } else {
        return false;
    }
    return true;
}

} // namespace tessel
