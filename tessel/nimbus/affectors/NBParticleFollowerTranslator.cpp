/*
 * Reads the minimum or maximum distance from a script property and sets it on the follower
 * affector of the enclosing section. Each word has a general and a follower spelling, and the
 * value is stored only after the word, the affector and the number have all been accepted.
 */
#include "nimbus/affectors/NBParticleFollowerTranslator.h"

#include "nimbus/affectors/NBParticleFollower.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBParticleFollowerTranslator::~NBParticleFollowerTranslator() = default;

bool NBParticleFollowerTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBParticleFollower*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    // This flag also picks the setter below: once the next test has passed, not being the minimum
    // means being the maximum.
    const bool isMin = is(property->name, Keyword::MinDistance, Keyword::FollowerMinDistance);
    if (!isMin && !is(property->name, Keyword::MaxDistance, Keyword::FollowerMaxDistance)) {
        return false;
    }
    float distance = 0.0f;
    if (!nbscript::readFloat(compiler, *property, &distance)) {
        return false;
    }
    if (isMin) {
        affector->setMinDistance(distance);
    } else {
        affector->setMaxDistance(distance);
    }
    return true;
}

} // namespace tessel
