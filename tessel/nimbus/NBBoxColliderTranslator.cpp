/*
 * Applies one script property to the box collider it belongs to. The collider comes from the
 * context of the property's parent node; the size words are tried first, then the inner-collision
 * word, and any other property goes to the base collider translator.
 */
#include "nimbus/NBBoxColliderTranslator.h"

#include "nimbus/NBBaseColliderTranslator.h"
#include "nimbus/NBBoxCollider.h"
#include "nimbus/script/NBPropertyReader.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;
using Setter = void (NBBoxCollider::*)(float);

bool is(const std::string& name, Keyword first, Keyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

// Each dimension answers to two keywords that lead to the same setter. Null means the property is
// no dimension, which sends the caller on to its next case.
Setter setterOf(const std::string& name) {
    if (is(name, Keyword::BoxWidth, Keyword::BoxColliderWidth)) {
        return &NBBoxCollider::setWidth;
    }
    if (is(name, Keyword::BoxHeight, Keyword::BoxColliderHeight)) {
        return &NBBoxCollider::setHeight;
    }
    if (is(name, Keyword::BoxDepth, Keyword::BoxColliderDepth)) {
        return &NBBoxCollider::setDepth;
    }
    return nullptr;
}

} // namespace

NBBoxColliderTranslator::~NBBoxColliderTranslator() = default;

bool NBBoxColliderTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = NBPropertyReader::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // The cast gives null for an empty context as well as for an object of another class.
    auto* collider = dynamic_cast<NBBoxCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    if (Setter setter = setterOf(property->name)) {
        float value = 0.0f;
        // A recognised word with an unreadable value ends in false, leaving the collider unchanged
        // and the base translator untried.
        if (!NBPropertyReader::readFloat(compiler, *property, &value)) {
            return false;
        }
        (collider->*setter)(value);
        return true;
    }
    if (property->name == NBScriptKeywordTable[Keyword::InnerCollision]) {
        bool inner = false;
        if (!NBPropertyReader::readBool(compiler, *property, &inner)) {
            return false;
        }
        collider->setInnerCollision(inner);
        return true;
    }
    NBBaseColliderTranslator colliderTranslator;
    return colliderTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
