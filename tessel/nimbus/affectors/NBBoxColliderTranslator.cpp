/*
 * Reads the script properties of a box collider: its three dimensions, the inner collision flag
 * and, through the base collider's translator, the settings shared with other colliders. Names are
 * tried in that order, and a property that none of them accepts gives false.
 */
#include "nimbus/affectors/NBBoxColliderTranslator.h"

#include "nimbus/affectors/NBBaseColliderTranslator.h"
#include "nimbus/affectors/NBBoxCollider.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using BoxColliderSetter = void (NBBoxCollider::*)(float);

// Maps a name to the setter it stands for, so the three dimensions share one reading path; null
// means the name is not a dimension.
BoxColliderSetter boxColliderSetterOf(const std::string& name) {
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
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* collider = dynamic_cast<NBBoxCollider*>(property->parent->context);
    if (collider == nullptr) {
        return false;
    }
    if (BoxColliderSetter setter = boxColliderSetterOf(property->name)) {
        float value = 0.0f;
        // The name is already claimed here, so an unreadable number fails at once without trying
        // the base translator.
        if (!nbscript::readFloat(compiler, *property, &value)) {
            return false;
        }
        (collider->*setter)(value);
        return true;
    }
    if (property->name == NBScriptKeywordTable[Keyword::InnerCollision]) {
        bool inner = false;
        if (!nbscript::readBool(compiler, *property, &inner)) {
            return false;
        }
        collider->setInnerCollision(inner);
        return true;
    }
    // The same node is passed on; its context also casts to NBBaseCollider, since the box collider
    // derives from it.
    NBBaseColliderTranslator colliderTranslator;
    return colliderTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
