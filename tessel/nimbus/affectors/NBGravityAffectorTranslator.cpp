/*
 * Reads the strength of a gravity affector from its one script property; a property of another
 * name is turned down before the context is looked at.
 */
#include "nimbus/affectors/NBGravityAffectorTranslator.h"

#include "nimbus/affectors/NBGravityAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBGravityAffectorTranslator::~NBGravityAffectorTranslator() = default;

bool NBGravityAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr || property->name != NBScriptKeywordTable[NBScriptKeyword::Gravity]) {
        return false;
    }
    auto* affector = dynamic_cast<NBGravityAffector*>(property->parent->context);
    float gravity = 0.0f;
    // The affector is tested first, so the value is not read when the section belongs to another
    // type. A negative number is accepted and turns the pull into a push.
    if (affector == nullptr || !nbscript::readFloat(compiler, *property, &gravity)) {
        return false;
    }
    affector->setGravity(gravity);
    return true;
}

} // namespace tessel
