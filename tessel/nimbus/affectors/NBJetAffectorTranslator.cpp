/*
 * Carries a scripted acceleration to the jet affector that is the context of the enclosing
 * section. A plain property becomes a fixed value, while a section of the same name becomes a
 * dynamic one. Both routes end in setDynAcceleration, which takes ownership, so a later entry
 * replaces an earlier one.
 */
#include "nimbus/affectors/NBJetAffectorTranslator.h"

#include "nimbus/affectors/NBJetAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

// Either spelling is accepted, the general word or the jet's own, for properties and sections
// alike.
bool isAcceleration(const std::string& word) {
    return word == NBScriptKeywordTable[NBScriptKeyword::Acceleration] ||
           word == NBScriptKeywordTable[NBScriptKeyword::JetAffAccel];
}

} // namespace

NBJetAffectorTranslator::~NBJetAffectorTranslator() = default;

bool NBJetAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr || !isAcceleration(property->name)) {
        return false;
    }
    auto* affector = dynamic_cast<NBJetAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    NBDynamicAttribute* acceleration = nbscript::readFixed(compiler, *property);
    if (acceleration == nullptr) {
        return false;
    }
    affector->setDynAcceleration(acceleration);
    return true;
}

bool NBJetAffectorTranslator::translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    // The cast relies on the OBJECT type checked above.
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBJetAffector*>(node->parent->context);
    if (affector == nullptr || !isAcceleration(section->cls)) {
        return false;
    }
    // The section counts as handled even when it yields no value; the affector then keeps the
    // acceleration it had.
    if (NBDynamicAttribute* acceleration = nbscript::takeDynamicSection(compiler, section)) {
        affector->setDynAcceleration(acceleration);
    }
    return true;
}

} // namespace tessel
