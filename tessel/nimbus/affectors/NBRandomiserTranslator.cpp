/*
 * Applies script properties to the randomiser held in the parent node's context. The four float
 * settings share one path: the word is mapped to a setter, the value is read, and the setter is
 * called through the pointer. The boolean that picks directions or positions is dealt with before
 * that, as it needs another reader.
 */
#include "nimbus/affectors/NBRandomiserTranslator.h"

#include "nimbus/affectors/NBRandomiser.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using RandomiserSetter = void (NBRandomiser::*)(float);

// Each setting answers to two keywords, a short one and a prefixed one; null means that the word
// names no float setting.
RandomiserSetter randomiserSetterOf(const std::string& name) {
    if (is(name, Keyword::MaxDeviationX, Keyword::RandAffMaxDeviationX)) {
        return &NBRandomiser::setMaxDeviationX;
    }
    if (is(name, Keyword::MaxDeviationY, Keyword::RandAffMaxDeviationY)) {
        return &NBRandomiser::setMaxDeviationY;
    }
    if (is(name, Keyword::MaxDeviationZ, Keyword::RandAffMaxDeviationZ)) {
        return &NBRandomiser::setMaxDeviationZ;
    }
    if (is(name, Keyword::TimeStep, Keyword::RandAffTimeStep)) {
        // Setting the step this way also preloads the affector's clock.
        return &NBRandomiser::setTimeStep;
    }
    return nullptr;
}

} // namespace

NBRandomiserTranslator::~NBRandomiserTranslator() = default;

bool NBRandomiserTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBRandomiser*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    if (is(property->name, Keyword::UseDirection, Keyword::RandAffDirection)) {
        bool direction = false;
        if (!nbscript::readBool(compiler, *property, &direction)) {
            return false;
        }
        affector->setRandomDirection(direction);
        return true;
    }
    RandomiserSetter setter = randomiserSetterOf(property->name);
    float value = 0.0f;
    // The setter is tested first, so no float is read for an unknown word, and a failed read
    // leaves the affector unchanged.
    if (setter == nullptr || !nbscript::readFloat(compiler, *property, &value)) {
        return false;
    }
    (affector->*setter)(value);
    return true;
}

} // namespace tessel
