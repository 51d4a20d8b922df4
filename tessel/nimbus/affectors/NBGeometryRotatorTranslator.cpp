/*
 * Passes script values to the geometry rotator held as the context of the parent node. The speed
 * can arrive in two ways, as a property through translateChildProperty or as a section of its own
 * through translateChildObject; both hand a new attribute to setRotationSpeed, so the later one in
 * the script replaces the earlier. The flag and the axis come as properties only.
 */
#include "nimbus/affectors/NBGeometryRotatorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBGeometryRotator.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

// Used for property names and section words alike, so both forms of the speed answer to the same
// two keywords.
bool isRotationSpeed(const std::string& word) {
    return is(word, Keyword::RotationSpeed, Keyword::GeomRotRotationSpeed);
}

} // namespace

NBGeometryRotatorTranslator::~NBGeometryRotatorTranslator() = default;

bool NBGeometryRotatorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBGeometryRotator*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    if (is(name, Keyword::UseOwnRotation, Keyword::GeomRotUseOwnRotation)) {
        bool own = false;
        if (!nbscript::readBool(compiler, *property, &own)) {
            return false;
        }
        affector->setUseOwnRotation(own);
        return true;
    }
    if (isRotationSpeed(name)) {
        NBDynamicAttribute* speed = nbscript::readFixed(compiler, *property);
        // Null must stop here: setRotationSpeed would accept it and release the speed the rotator
        // already has.
        if (speed == nullptr) {
            return false;
        }
        affector->setRotationSpeed(speed);
        return true;
    }
    if (is(name, Keyword::RotationAxis, Keyword::GeomRotAxis)) {
        Vec3 axis;
        if (!nbscript::readVector3(compiler, *property, &axis)) {
            return false;
        }
        // Passed on as read, without normalising. Setting an axis also raises the rotator's axis
        // flag, so particles emitted from then on get no random orientation or axis.
        affector->setRotationAxis(axis);
        return true;
    }
    return false;
}

bool NBGeometryRotatorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // The node type is checked before the static cast below, which does no check of its own, and
    // the parent before its context is read.
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBGeometryRotator*>(node->parent->context);
    if (affector == nullptr || !isRotationSpeed(section->cls)) {
        return false;
    }
    // A section that yields no attribute leaves the old speed in place but still counts as
    // handled, so the result is true either way.
    if (NBDynamicAttribute* speed = nbscript::takeDynamicSection(compiler, section)) {
        affector->setRotationSpeed(speed);
    }
    return true;
}

} // namespace tessel
