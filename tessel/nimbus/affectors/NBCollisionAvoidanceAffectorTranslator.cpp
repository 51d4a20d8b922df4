/*
 * Reads the avoidance radius from a script into the affector of the enclosing section.
 */
#include "nimbus/affectors/NBCollisionAvoidanceAffectorTranslator.h"

#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBCollisionAvoidanceAffectorTranslator::~NBCollisionAvoidanceAffectorTranslator() = default;

bool NBCollisionAvoidanceAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                    NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    // The null test must come first, as the name is read through the same pointer.
    if (property == nullptr || !(property->name == NBScriptKeywordTable[NBScriptKeyword::AvoidanceRadius])) {
        return false;
    }
    auto* affector = dynamic_cast<NBCollisionAvoidanceAffector*>(property->parent->context);
    float value{};
    // A wrong context stops the condition before the value is read; if reading fails, the radius
    // keeps its previous value.
    if (affector == nullptr || !nbscript::readFloat(compiler, *property, &value)) {
        return false;
    }
    affector->setRadius(value);
    return true;
}

} // namespace tessel
