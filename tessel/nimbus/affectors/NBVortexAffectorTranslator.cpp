/*
 * Reads a vortex affector's rotation axis and rotation speed from script nodes. Both methods find
 * the affector in the context of the node's parent, so it must be stored there before the children
 * are translated. A speed written as a property becomes a fixed value, while one written as a
 * section goes through the dynamic section reader.
 */
#include "nimbus/affectors/NBVortexAffectorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBVortexAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

// One test for both speed keywords, so the property form and the section form accept the same
// words.
bool isVortexSpeed(const std::string& word) {
    return is(word, Keyword::RotationSpeed, Keyword::VortexAffSpeed);
}

} // namespace

NBVortexAffectorTranslator::~NBVortexAffectorTranslator() = default;

bool NBVortexAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // The cast gives null for a missing context as well as for another kind of object, so one test
    // covers both.
    auto* affector = dynamic_cast<NBVortexAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    if (is(property->name, Keyword::RotationAxis, Keyword::VortexAffVector)) {
        Vec3 axis;
        if (!nbscript::readVector3(compiler, *property, &axis)) {
            return false;
        }
        affector->setRotationVector(axis);
        return true;
    }
    if (isVortexSpeed(property->name)) {
        // The value is not released here: the affector receives the pointer as it was read.
        NBDynamicAttribute* speed = nbscript::readFixed(compiler, *property);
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
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBVortexAffector*>(node->parent->context);
    if (affector == nullptr || !isVortexSpeed(section->cls)) {
        return false;
    }
    // A section that yields no value leaves the affector's speed as it was and still counts as
    // handled, whereas an unreadable speed property returns false.
    if (NBDynamicAttribute* speed = nbscript::takeDynamicSection(compiler, section)) {
        affector->setRotationSpeed(speed);
    }
    return true;
}

} // namespace tessel
