/*
 * Appends a scripted point to the path of the enclosing section's affector. Points accumulate
 * instead of replacing each other, so the order in which the properties are translated is the
 * order of the path.
 */
#include "nimbus/affectors/NBPathFollowerTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBPathFollower.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBPathFollowerTranslator::~NBPathFollowerTranslator() = default;

bool NBPathFollowerTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr || property->name != NBScriptKeywordTable[NBScriptKeyword::PathFollowerPoint]) {
        return false;
    }
    auto* affector = dynamic_cast<NBPathFollower*>(property->parent->context);
    Vec3 point;
    // Without a path follower the vector is not read at all, and one that fails to read adds no
    // point.
    if (affector == nullptr || !nbscript::readVector3(compiler, *property, &point)) {
        return false;
    }
    affector->addPoint(point);
    return true;
}

} // namespace tessel
