/*
 * Turns the script settings of an NBGeometryRotator into calls on its setters. The rotator is
 * found as the context of the node's parent, so that context must be set before the children are
 * translated. Plain values come in through translateChildProperty, while a speed written as a
 * nested section comes in through translateChildObject. False means the node was not handled here
 * and the rotator was left unchanged.
 */
#include "nimbus/NBGeometryRotatorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/NBDynamicAttribute.h"
#include "nimbus/NBGeometryRotator.h"
#include "nimbus/script/NBPropertyReader.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;

bool is(const std::string& name, Keyword first, Keyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

// Both translate methods use this test, so the speed answers to the same two words as a property
// and as a section.
bool isSpeed(const std::string& word) {
    return is(word, Keyword::RotationSpeed, Keyword::GeomRotRotationSpeed);
}

} // namespace

NBGeometryRotatorTranslator::~NBGeometryRotatorTranslator() = default;

bool NBGeometryRotatorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = NBPropertyReader::propertyOf(node);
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
        if (!NBPropertyReader::readBool(compiler, *property, &own)) {
            return false;
        }
        affector->setUseOwnRotation(own);
        return true;
    }
    if (isSpeed(name)) {
        // Null means the value could not be read; returning early keeps the rotator's present
        // speed.
        NBDynamicAttribute* speed = NBPropertyReader::readFixed(compiler, *property);
        if (speed == nullptr) {
            return false;
        }
        affector->setRotationSpeed(speed);
        return true;
    }
    if (is(name, Keyword::RotationAxis, Keyword::GeomRotAxis)) {
        Vec3 axis;
        if (!NBPropertyReader::readVector3(compiler, *property, &axis)) {
            return false;
        }
        affector->setRotationAxis(axis);
        return true;
    }
    return false;
}

bool NBGeometryRotatorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    // The cast is unchecked and relies on the OBJECT test above.
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBGeometryRotator*>(node->parent->context);
    if (affector == nullptr || !isSpeed(section->cls)) {
        return false;
    }
    // With no attribute from the section the present speed stays, yet the section still counts as
    // handled.
    if (NBDynamicAttribute* speed = NBPropertyReader::takeDynamicSection(compiler, section)) {
        affector->setRotationSpeed(speed);
    }
    return true;
}

} // namespace tessel
