/*
 * Sets up the texture rotator from script, where an angle or speed can be a plain property or a
 * section of its own. Both forms look up the setter through one table of words, so they accept the
 * same names. The affector is taken from the parent section's context, and the value read is
 * handed to it to own.
 */
#include "nimbus/affectors/NBTextureRotatorTranslator.h"

#include "nimbus/affectors/NBTextureRotator.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using RotatorSetter = void (NBTextureRotator::*)(NBDynamicAttribute*);

/// The setter of a dynamic value by its word, or null.
RotatorSetter rotatorSetterOf(const std::string& word) {
    // Returning a member pointer lets the callers test the word before they read or build any
    // value.
    if (is(word, Keyword::RotationSpeed, Keyword::TexRotSpeed)) {
        return &NBTextureRotator::setRotationSpeed;
    }
    if (is(word, Keyword::Rotation, Keyword::TexRotRotation)) {
        return &NBTextureRotator::setRotation;
    }
    return nullptr;
}

} // namespace

NBTextureRotatorTranslator::~NBTextureRotatorTranslator() = default;

bool NBTextureRotatorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBTextureRotator*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    // The flag is a plain boolean, so it is matched apart from the setter lookup and has no
    // section form.
    if (is(property->name, Keyword::UseOwnRotation, Keyword::TexRotUseOwnRotation)) {
        bool own = false;
        if (!nbscript::readBool(compiler, *property, &own)) {
            return false;
        }
        affector->setUseOwnRotation(own);
        return true;
    }
    if (RotatorSetter setter = rotatorSetterOf(property->name)) {
        // The plain form reads a fixed value. Once the setter has it, the rotator owns it and
        // nothing is released here.
        NBDynamicAttribute* value = nbscript::readFixed(compiler, *property);
        if (value == nullptr) {
            return false;
        }
        (affector->*setter)(value);
        return true;
    }
    return false;
}

bool NBTextureRotatorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    // The type check above is what makes this static cast valid.
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBTextureRotator*>(node->parent->context);
    RotatorSetter setter = rotatorSetterOf(section->cls);
    if (affector == nullptr || setter == nullptr) {
        return false;
    }
    // A recognised section counts as handled even when it yields no value, and the rotator then
    // keeps the value it had.
    if (NBDynamicAttribute* value = nbscript::takeDynamicSection(compiler, section)) {
        (affector->*setter)(value);
    }
    return true;
}

} // namespace tessel
