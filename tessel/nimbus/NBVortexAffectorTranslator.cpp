/*
 * Applies script settings to the NBVortexAffector held as the context of the parent node. The axis
 * is read as a vector property, while the speed may be a plain property or a nested section, each
 * with its own translate method. False means the node was not handled and the affector was not
 * changed.
 */
#include "nimbus/NBVortexAffectorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/NBDynamicAttribute.h"
#include "nimbus/NBVortexAffector.h"
#include "nimbus/script/NBPropertyReader.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;

bool is(const std::string& name, Keyword first, Keyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

// Keeps the accepted speed words identical for the property form and the section form.
bool isSpeed(const std::string& word) {
    return is(word, Keyword::RotationSpeed, Keyword::VortexAffSpeed);
}

} // namespace

NBVortexAffectorTranslator::~NBVortexAffectorTranslator() = default;

bool NBVortexAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = NBPropertyReader::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBVortexAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    if (is(property->name, Keyword::RotationAxis, Keyword::VortexAffVector)) {
        Vec3 axis;
        if (!NBPropertyReader::readVector3(compiler, *property, &axis)) {
            return false;
        }
        affector->setRotationVector(axis);
        return true;
    }
    if (isSpeed(property->name)) {
        // A failed read gives null and leaves before the setter, so the speed set earlier
        // survives.
        NBDynamicAttribute* speed = NBPropertyReader::readFixed(compiler, *property);
        if (speed == nullptr) {
            return false;
        }
        affector->setRotationSpeed(speed);
        return true;
    }
    return false;
}

bool NBVortexAffectorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    // Valid only after the OBJECT test above, since static_cast checks nothing at run time.
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBVortexAffector*>(node->parent->context);
    if (affector == nullptr || !isSpeed(section->cls)) {
        return false;
    }
    // A null attribute skips the setter, but the section is still reported as handled.
    if (NBDynamicAttribute* speed = NBPropertyReader::takeDynamicSection(compiler, section)) {
        affector->setRotationSpeed(speed);
    }
    return true;
}

} // namespace tessel
